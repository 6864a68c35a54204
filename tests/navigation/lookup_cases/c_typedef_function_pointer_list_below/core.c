/*
 * Holds a static table of four http_handler_pt pointers, all null at start.
 */
#include "http.h"

static http_handler_pt handlers[4];
