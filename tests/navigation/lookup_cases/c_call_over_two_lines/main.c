/*
 * Logs the argument count at LOG_INFO, with the call split over two lines.
 */
#include "log.h"

int main(int argc, char **argv)
{
    log_message(LOG_INFO,
                "starting with %d arguments", argc);
    return 0;
}
