/* Names the type of a handler taking a request pointer and returning int. */
typedef int (*http_handler_pt)
    (struct request *r);
