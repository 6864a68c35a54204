/*
 * Sets the trace level to 2 when any argument is given, then prints it.
 */
#include <stdio.h>

extern int trace_level;

int main(int argc, char **argv)
{
    if (argc > 1)
        trace_level = 2;
    printf("tracing at level %d\n", trace_level);
    return 0;
}
