/*
 * Hashes true with the hasher<bool> specialization and stores the result in h.
 */
#include "hash.hh"

std::size_t h = hasher<bool>()(true);
