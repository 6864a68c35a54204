/*
 * Prints a formatted message to standard error, then exits with status when status is nonzero.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "attrs.h"

PRINTF_FORMAT (2, 3)
static void
report (int status, const char *format, ...)
{
  va_list ap;

  va_start (ap, format);
  vfprintf (stderr, format, ap);
  va_end (ap);
  if (status != 0)
    exit (status);
}
