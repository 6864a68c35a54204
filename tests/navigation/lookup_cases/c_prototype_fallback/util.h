/*
 * Declares foo, taking one int, inside a UTIL_H guard against repeated inclusion.
 */
#ifndef UTIL_H
#define UTIL_H

int foo(int a);

#endif
