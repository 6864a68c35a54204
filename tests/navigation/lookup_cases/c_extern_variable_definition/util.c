#include "util.h"

/* Gives counter its one definition, which matches the header's extern, starting at zero. */
int counter = 0;
