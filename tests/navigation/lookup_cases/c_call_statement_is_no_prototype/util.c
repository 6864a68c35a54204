#include "util.h"

/* Adds one. */
int foo(int a)
{
    return a + 1;
}
