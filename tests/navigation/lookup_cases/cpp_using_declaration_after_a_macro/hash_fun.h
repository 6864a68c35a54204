/*
 * Makes std::size_t visible in __gnu_cxx and declares an empty class template hash.
 */
#include <bits/c++config.h>

namespace __gnu_cxx _GLIBCXX_VISIBILITY(default)
{
_GLIBCXX_BEGIN_NAMESPACE_VERSION

  using std::size_t;

  template<class _Key>
    struct hash { };
}
