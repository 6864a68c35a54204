/*
 * Exits with one when the checksum of argv[0]'s first argc bytes is zero.
 */
#include <stdio.h>

#include "checksum.h"

int main(int argc, char **argv)
{
    return checksum(argv[0], argc) == 0;
}
