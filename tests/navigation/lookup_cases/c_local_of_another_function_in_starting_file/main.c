/*
 * reset passes a local zero count to report, while total doubles the global count.
 */
#include "stats.h"

static void reset(void)
{
    int count = 0;
    report(count);
}

int total(void)
{
    return count * 2;
}
