/*
 * Tries to connect to host up to three times, returning 0 on the first success, otherwise -1.
 */
#include "net.h"

int connect_with_retries(const char *host)
{
    int retries = 3;
    while (retries-- > 0)
        if (try_connect(host) == 0)
            return 0;
    return -1;
}
