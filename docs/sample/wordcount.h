/* wordcount.h: counting the words of a text in a small hash table. */
#ifndef WORDCOUNT_H
#define WORDCOUNT_H

#include <stddef.h>

#define TABLE_SIZE 1024

struct word_entry {
    char *word;
    unsigned count;
    struct word_entry *next;
};

struct word_table {
    struct word_entry *buckets[TABLE_SIZE];
    size_t distinct;
};

void table_init(struct word_table *table);
unsigned table_add(struct word_table *table, const char *word, size_t length);
void table_print(const struct word_table *table, unsigned at_least);
void table_free(struct word_table *table);

#endif
