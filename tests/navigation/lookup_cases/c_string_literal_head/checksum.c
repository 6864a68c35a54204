/*
 * Folds size bytes into sum, shifting left one bit before each XOR.
 */
#include "checksum.h"

unsigned checksum(const char *data, int size)
{
    unsigned sum = 0;

    while (size-- > 0)
        sum = (sum << 1) ^ (unsigned char)*data++;
    return sum;
}
