/*
 * Passes its pool, host and port straight to url_check and returns that result.
 */
#include "url.h"

int
parse_url(struct pool *pool,
    struct str *host,
    int port)
{
    return url_check(pool, host, port);
}
