/*
 * Declares use, taking a pointer to the nested type A::Inner.
 */
#include "a.hh"

int use(A::Inner* in);
