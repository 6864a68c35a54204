/*
 * Clears a local descriptor set with FD_ZERO and exits with status 0.
 */
#include <sys/select.h>

int main(void)
{
    fd_set readfds;
    FD_ZERO(&readfds);
    return 0;
}
