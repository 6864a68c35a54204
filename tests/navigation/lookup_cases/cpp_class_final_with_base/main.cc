/*
 * Constructs a Baz and returns the result of calling its f as exit status.
 */
#include "baz.hh"

int main() { Baz b; return b.f(); }
