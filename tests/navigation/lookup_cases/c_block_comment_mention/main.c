/*
 * Allocates a 64-byte block from the pool, then hands it to free_block.
 */
#include "pool.h"

int main(void)
{
    char *buf = alloc_block(64);
    free_block(buf);
    return 0;
}
