#pragma once

struct Shape {
    int w, h;
};

// area() is cheap: no need to cache it.
int area(const Shape& s);
