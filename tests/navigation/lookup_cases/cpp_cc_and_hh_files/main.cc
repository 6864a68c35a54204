/*
 * Returns the area of a 2 by 3 Shape, six, as exit status.
 */
#include "shape.hh"

int main()
{
    return area(Shape{2, 3});
}
