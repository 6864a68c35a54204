/* Declares url, pairing a pointer to a host str with an int port. */
struct url {
    struct str *host;
    int port;
};
