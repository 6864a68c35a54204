/*
 * Prints the global buffer_size with %zu, the size_t format.
 */
#include <stdio.h>

#include "config.h"

int main(void)
{
    printf("%zu\n", buffer_size);
    return 0;
}
