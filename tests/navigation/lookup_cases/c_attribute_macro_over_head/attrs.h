/*
 * PRINTF_FORMAT marks printf-style functions under GNU compilers and expands to nothing elsewhere.
 */
#ifndef ATTRS_H
#define ATTRS_H

#ifdef __GNUC__
#define PRINTF_FORMAT(fmt, first) __attribute__ ((__format__ (__printf__, fmt, first)))
#else
#define PRINTF_FORMAT(fmt, first)
#endif

#endif
