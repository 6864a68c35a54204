/* Declares the shared counter, whose storage has to be defined elsewhere. */
extern int counter;
