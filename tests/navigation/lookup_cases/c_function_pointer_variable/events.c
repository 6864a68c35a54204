/*
 * Dispatches event codes through a settable function pointer that defaults to print_event when
 * first used.
 */
#include <stdio.h>

int (*on_event)(int code);

static int
print_event(int code)
{
    return printf("event %d\n", code);
}

void
dispatch(int code)
{
    if (on_event == NULL)
        on_event = print_event;
    on_event(code);
}
