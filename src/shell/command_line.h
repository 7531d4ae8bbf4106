// The command line: --help, -h and --version, or the level text file.
#ifndef KX52_COMMAND_LINE_H
#define KX52_COMMAND_LINE_H

bool read_command_line(int argc, char *argv[], int *status);

#endif
