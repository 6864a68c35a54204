/*
 * Defines the global x as one; main returns it, so the program exits with one.
 */
#include <stdio.h>
int x = 1;
int main(void) { return x; }
