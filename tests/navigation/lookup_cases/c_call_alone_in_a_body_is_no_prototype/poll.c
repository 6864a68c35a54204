/* Blocks with no timeout until descriptor fd becomes readable, using select. */
static int wait_for(int fd)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    return select(fd + 1, &set, 0, 0, 0);
}
