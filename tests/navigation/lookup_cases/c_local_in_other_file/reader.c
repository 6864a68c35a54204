/*
 * Reads a descriptor to its end into a heap buffer that starts at 4096 bytes and doubles when
 * full, then stores the byte count in length.
 */
#include <stdlib.h>
#include <unistd.h>

char *read_all(int fd, size_t *length)
{
    size_t buffer_size = 4096;
    size_t used = 0;
    char *data = malloc(buffer_size);
    ssize_t n;

    while (data != NULL && (n = read(fd, data + used, buffer_size - used)) > 0) {
        used += (size_t)n;
        if (used == buffer_size)
            data = realloc(data, buffer_size *= 2);
    }
    *length = used;
    return data;
}
