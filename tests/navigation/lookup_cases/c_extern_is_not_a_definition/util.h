/* Declares counter without defining it, so its storage has to come from elsewhere. */
extern int counter;
