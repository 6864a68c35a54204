/*
 * Arms a libevent timer that calls cmd_timer after the given seconds; cmd_timer calls
 * run_pending_commands, then rearms the shared timer_ev for one second.
 */
#include <sys/time.h>
#include <event.h>

static void cmd_timer(int,
    short, void *);

static struct event timer_ev;

void
schedule_timer(int seconds)
{
    struct timeval tv = { seconds, 0 };

    evtimer_set(&timer_ev, cmd_timer, NULL);
    evtimer_add(&timer_ev, &tv);
}

static void
cmd_timer(int fd, short event, void *arg)
{
    run_pending_commands();
    schedule_timer(1);
}
