/*
 * Declares hash_entry, a chained bucket node of key, value and next, and hash_lookup.
 */
#ifndef HASH_H
#define HASH_H

struct hash_entry
{
  const char *key;
  void *value;
  struct hash_entry *next;
};

struct hash_entry *hash_lookup (struct hash_entry **table, const char *key);

#endif
