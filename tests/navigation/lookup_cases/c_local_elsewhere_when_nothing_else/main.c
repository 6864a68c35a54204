/*
 * Prints the integer retries followed by a newline, then returns zero.
 */
#include <stdio.h>

int main(void)
{
    printf("%d\n", retries);
    return 0;
}
