/*
 * Keeps up to eight save callbacks; registering a ninth returns -1, the others 0.
 */
#include "store.h"

static SaveFunc savers[8];
static int saver_count;

int
store_register(const char *format, SaveFunc save)
{
    if (saver_count == 8)
        return -1;
    savers[saver_count++] = save;
    return 0;
}
