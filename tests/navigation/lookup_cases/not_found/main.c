/* main adds one to nowhere and returns the sum from the function. */
int main(void)
{
    int x = nowhere + 1;
    return x;
}
