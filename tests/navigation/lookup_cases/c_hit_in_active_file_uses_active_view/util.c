/* foo doubles its argument through bar and adds one, so foo(3) is 7. */
static int bar(int x)
{
    return x * 2;
}

int foo(int a)
{
    return bar(a) + 1;
}
