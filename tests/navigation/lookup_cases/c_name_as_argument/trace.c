/*
 * Writes a trace message to stderr when its level is at most trace_level.
 */
#include <stdio.h>

int trace_level = 0;

void trace(int level, const char *what)
{
    if (level <= trace_level)
        fprintf(stderr, "trace: %s\n", what);
}
