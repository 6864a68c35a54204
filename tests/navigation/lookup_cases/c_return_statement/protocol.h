/*
 * Declares msg_type, numbered from one (OPEN 1, CLOSE 2, DATA 3), and msg_type_of.
 */
#ifndef PROTOCOL_H
#define PROTOCOL_H

enum msg_type { MSG_OPEN = 1, MSG_CLOSE, MSG_DATA };

enum msg_type msg_type_of(const char *verb);

#endif
