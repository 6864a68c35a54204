/*
 * Declares command_info, a name and help pair, and the extern commands table.
 */
#ifndef COMMANDS_H
#define COMMANDS_H

typedef struct
{
  const char *name;
  const char *help;
}
command_info;

extern const command_info commands[];

#endif
