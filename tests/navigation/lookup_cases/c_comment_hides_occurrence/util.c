// int foo(int a) { old version, see below
/* int foo(int a) */
int foo(int a)
{
    return a;
}
