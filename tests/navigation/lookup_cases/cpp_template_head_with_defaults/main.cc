#include "stream_iterator.h"

// Reports the end of input when the iterator's _M_ok member is false.
bool at_end(const std::istream_iterator<int>& it)
{
    return it._M_ok == false;
}
