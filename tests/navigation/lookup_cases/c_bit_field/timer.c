/*
 * Reports whether an event's one-bit timedout flag is set, so the result is 0 or 1.
 */
#include "event.h"

int expired(struct event *ev)
{
    return ev->timedout;
}
