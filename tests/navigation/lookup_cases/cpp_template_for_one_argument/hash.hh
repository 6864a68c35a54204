// hasher<bool> below is the one for flags.
template<typename T> struct hasher;

template<>
  struct hasher<bool> : public base
  {
  };
