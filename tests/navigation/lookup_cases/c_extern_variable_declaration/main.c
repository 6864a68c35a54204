/*
 * Returns one more than the shared counter as the exit status.
 */
#include "util.h"

int main(void)
{
    return counter + 1;
}
