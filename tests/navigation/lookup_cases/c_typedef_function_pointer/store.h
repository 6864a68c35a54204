/*
 * Declares SaveFunc, a callback over data and size, and store_register.
 */
#ifndef STORE_H
#define STORE_H

typedef int (*SaveFunc)(void *data, int size);

int store_register(const char *format, SaveFunc save);

#endif
