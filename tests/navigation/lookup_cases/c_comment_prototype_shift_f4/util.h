// int foo(int a);
int foo(int a);
