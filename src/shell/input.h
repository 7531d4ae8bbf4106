// The main loop's own reading of the keyboard, bounded under floods.
#ifndef KX52_INPUT_H
#define KX52_INPUT_H

void limit_input(void);
void read_input(void);

#endif
