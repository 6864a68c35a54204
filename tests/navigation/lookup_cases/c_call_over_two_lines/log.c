/*
 * Writes a printf-style message to standard error, skipping levels below log_threshold.
 */
#include <stdarg.h>
#include <stdio.h>

#include "log.h"

void log_message(int level, const char *format, ...)
{
    va_list ap;

    if (level < log_threshold)
        return;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
}
