/*
 * Completes A::Inner, declared inside A, as a struct holding one int x.
 */
#include "a.hh"

struct A::Inner {
  int x;
};
