/* Defines foo, which returns its int argument a unchanged to the caller. */
int foo(int a)
{
    return a;
}
