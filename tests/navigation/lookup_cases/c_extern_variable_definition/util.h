/* Declares counter extern, so every file that includes it shares util.c's definition. */
extern int counter;
