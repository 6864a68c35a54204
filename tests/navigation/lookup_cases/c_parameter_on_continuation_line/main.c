/*
 * The exit status shows whether the local url's host member is nonzero.
 */
#include "url.h"

int main(void)
{
    struct url u;
    return u.host != 0;
}
