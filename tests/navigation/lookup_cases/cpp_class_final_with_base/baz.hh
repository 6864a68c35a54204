// Declares Baz, a final class deriving publicly from Foo, with member f.
class Baz final : public Foo {
 public:
  int f();
};
