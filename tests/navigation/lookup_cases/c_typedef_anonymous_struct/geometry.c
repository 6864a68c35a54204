/*
 * Returns the straight-line distance between two Points, using hypot on their differences.
 */
#include <math.h>
#include "geometry.h"

double
distance(Point a, Point b)
{
    return hypot(b.x - a.x, b.y - a.y);
}
