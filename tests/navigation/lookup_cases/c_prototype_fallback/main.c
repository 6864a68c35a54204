/*
 * Calls foo, declared in util.h, with one and returns its result.
 */
#include "util.h"

int main(void)
{
    return foo(1);
}
