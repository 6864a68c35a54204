/*
 * Walks nodes and their children recursively, returning -1 once depth exceeds MAX_DEPTH.
 */
#include "config.h"

int
walk(const struct node *n, int depth)
{
    if (depth > MAX_DEPTH)
        return -1;
    for (; n != NULL; n = n->next)
        if (walk(n->child, depth + 1) < 0)
            return -1;
    return 0;
}
