/*
 * Defines the commands table of name and help pairs, ended by a NULL pair.
 */
#include "commands.h"

const command_info commands[] =
{
  { "help", "Show the commands" },
  { "quit", "Leave the program" },
  { NULL, NULL }
};
