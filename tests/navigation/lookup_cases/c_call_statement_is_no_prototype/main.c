/*
 * Calls foo twice, discarding the first result and returning the second.
 */
#include "util.h"

int main(void)
{
    foo(2);
    return foo(1);
}
