#include "shape.hh"

// area of the shape, in cells
int area(const Shape& s)
{
    return s.w * s.h;
}
