/*
 * Finds key's entry by exact string match in bucket hash_string(key) % 64, or returns NULL.
 */
#include <string.h>
#include "hash.h"

struct hash_entry *
hash_lookup (struct hash_entry **table, const char *key)
{
  struct hash_entry *e;

  for (e = table[hash_string (key) % 64]; e != NULL; e = e->next)
    if (strcmp (e->key, key) == 0)
      return e;
  return NULL;
}
