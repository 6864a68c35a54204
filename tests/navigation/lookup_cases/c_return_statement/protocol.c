/*
 * Maps a verb to a msg_type: OPEN, CLOSE, and anything else gives MSG_DATA.
 */
#include <string.h>
#include "protocol.h"

enum msg_type
msg_type_of(const char *verb)
{
    if (strcmp(verb, "OPEN") == 0)
        return MSG_OPEN;
    if (strcmp(verb, "CLOSE") == 0)
        return MSG_CLOSE;
    return MSG_DATA;
}
