/* An event record with an opaque data pointer and two one-bit flags. */
struct event {
    void *data;
    unsigned write:1;
    unsigned timedout:1;
};
