/*
 * Sets MAX_DEPTH to 8 unless something defined it earlier.
 */
#ifndef CONFIG_H
#define CONFIG_H

#ifndef MAX_DEPTH
#  define MAX_DEPTH 8
#endif

#endif
