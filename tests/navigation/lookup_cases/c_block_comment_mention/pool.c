#include <stdlib.h>

#include "pool.h"

/*
 * Every block handed out by
 *     void *alloc_block(size_t size)
 * starts with this header, which keeps its size for the free list.
 */
struct block_header {
    size_t size;
    struct block_header *next;
};

static struct block_header *free_list;

void *alloc_block(size_t size)
{
    struct block_header *block = free_list;

    if (block != NULL && block->size >= size)
        free_list = block->next;
    else if ((block = malloc(sizeof *block + size)) != NULL)
        block->size = size;
    return block != NULL ? block + 1 : NULL;
}
