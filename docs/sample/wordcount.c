/* wordcount.c: prints how often each word of the standard input occurs. */
#include "wordcount.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Starts from 5381 and, for each byte taken as unsigned, multiplies by 33 and adds it; the
   remainder by TABLE_SIZE picks the bucket. For "a": 5381 * 33 + 97 = 177670, and 177670 % 1024 =
   518. */
static unsigned long hash_word(const char *word, size_t length)
{
    unsigned long hash = 5381;
    for (size_t i = 0; i < length; i++)
        hash = hash * 33 + (unsigned char)word[i];
    return hash % TABLE_SIZE;
}

void table_init(struct word_table *table)
{
    memset(table, 0, sizeof *table);
}

unsigned table_add(struct word_table *table, const char *word, size_t length)
{
    unsigned long slot = hash_word(word, length);
    struct word_entry *entry;

    /* Entries hold NUL-terminated copies, so the length is compared first and memcmp never reads
       past either word; a match only raises its count, which is returned. */
    for (entry = table->buckets[slot]; entry != NULL; entry = entry->next)
        if (strlen(entry->word) == length && memcmp(entry->word, word, length) == 0)
            return ++entry->count;

    /* A new word goes at the head of its bucket with count 1; when malloc fails, 0 is returned and
       the word is not counted. */
    entry = malloc(sizeof *entry);
    if (entry == NULL)
        return 0;
    entry->word = strndup(word, length);
    entry->count = 1;
    entry->next = table->buckets[slot];
    table->buckets[slot] = entry;
    table->distinct++;
    return 1;
}

void table_print(const struct word_table *table, unsigned at_least)
{
    /* Output follows bucket order, newest first within a bucket, not alphabetical or count order. */
    for (int slot = 0; slot < TABLE_SIZE; slot++) {
        const struct word_entry *entry;
        for (entry = table->buckets[slot]; entry != NULL; entry = entry->next)
            if (entry->count >= at_least)
                printf("%6u %s\n", entry->count, entry->word);
    }
}

void table_free(struct word_table *table)
{
    for (int slot = 0; slot < TABLE_SIZE; slot++) {
        struct word_entry *entry = table->buckets[slot];
        while (entry != NULL) {
            struct word_entry *next = entry->next;
            free(entry->word);
            free(entry);
            entry = next;
        }
    }
    /* Leaves the table empty and ready for table_add again. */
    table_init(table);
}

int main(int argc, char **argv)
{
    struct word_table table;
    char line[4096];
    unsigned at_least = argc > 1 ? (unsigned)atoi(argv[1]) : 1;

    table_init(&table);
    while (fgets(line, sizeof line, stdin) != NULL) {
        const char *p = line;
        /* Separators are skipped first, so a leading underscore is dropped, while underscores
           after a word's first character stay in it: "_a_b, c" gives "a_b" and "c". When only
           separators remain, p reaches the NUL and no word is added. */
        while (*p != '\0') {
            while (*p != '\0' && !isalnum((unsigned char)*p))
                p++;
            const char *start = p;
            while (isalnum((unsigned char)*p) || *p == '_')
                p++;
            if (p > start)
                table_add(&table, start, (size_t)(p - start));
        }
    }
    table_print(&table, at_least);
    fprintf(stderr, "%zu distinct words\n", table.distinct);
    table_free(&table);
    return 0;
}
