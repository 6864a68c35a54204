/*
 * Declares Point, a typedef of an unnamed struct of two doubles, and distance.
 */
#ifndef GEOMETRY_H
#define GEOMETRY_H

typedef struct {
    double x;
    double y;
} Point;

double distance(Point a, Point b);

#endif
