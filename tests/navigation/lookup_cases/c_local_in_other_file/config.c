/*
 * Defines a global buffer size of 65536 and a verbose flag that starts at zero.
 */
#include "config.h"

size_t buffer_size = 65536;
int verbose;
