// Stream iterators -*- C++ -*-
#pragma once

namespace std _GLIBCXX_VISIBILITY(default)
{
_GLIBCXX_BEGIN_NAMESPACE_VERSION

  template<typename _Tp, typename _CharT = char,
           typename _Traits = char_traits<_CharT>, typename _Dist = ptrdiff_t>
    class istream_iterator
    : public iterator<input_iterator_tag, _Tp, _Dist, const _Tp*, const _Tp&>
    {
    public:
      // char_type names _CharT, the second template parameter, which defaults to char.
      typedef _CharT char_type;
    private:
      // _M_value has type _Tp, the first template parameter, which has no default.
      _Tp		_M_value;
      bool		_M_ok;
    };

_GLIBCXX_END_NAMESPACE_VERSION
}
