/*
 * Appends name pointers to a static 64-slot registry; registry_add returns -1 once full, else 0.
 */
#include <stddef.h>
#include "registry.h"

static struct registry {
    const char *names[64];
    int count;
} registry;

int
registry_add(const char *name)
{
    if (registry.count == 64)
        return -1;
    registry.names[registry.count++] = name;
    return 0;
}
