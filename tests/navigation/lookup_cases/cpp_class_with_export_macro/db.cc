/*
 * Brings leveldb::Options into scope; open takes one by reference and returns zero.
 */
#include "options.hh"

using leveldb::Options;

int open(const Options& o) { return 0; }
