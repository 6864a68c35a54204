/* Places a label named retry at a different indent and position on each line. */
int run(int n)
{
    retry: n--;
  retry:
retry: n++;
retry:
    if (n > 0)
        goto retry;
    return n;
}
