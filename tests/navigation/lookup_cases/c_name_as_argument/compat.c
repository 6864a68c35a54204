/*
 * Exports trace_level as a versioned compatibility symbol when SHLIB_COMPAT allows it.
 */
#include <shlib-compat.h>

#if SHLIB_COMPAT (libc, GLIBC_2_0, GLIBC_2_3)
compat_symbol (libc, trace_level, trace_level, GLIBC_2_0);
#endif
