/* Declares count_items, which takes no arguments and returns a size_t. */
size_t count_items(void);
