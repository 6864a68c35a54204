/* Global count, which starts at zero because it has static storage. */
int count;
