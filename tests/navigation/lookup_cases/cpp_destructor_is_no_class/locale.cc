/*
 * Defines facet's empty destructor and its constructor, which stores refs in refs_.
 */
#include "locale.h"

facet::~facet() { }

facet::facet(int refs) : refs_(refs) { }
