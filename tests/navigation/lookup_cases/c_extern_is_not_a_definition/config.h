/* Defines counter and gives it an initial value of zero. */
int counter = 0;
