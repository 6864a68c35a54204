/* An inline function that returns its argument unchanged. */
static inline int foo(int a)
{
    return a;
}
