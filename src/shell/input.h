// The main loop's own reading of the keyboard, independent of the sound.
#ifndef KX52_INPUT_H
#define KX52_INPUT_H

void ignore_pointer(void);
void read_input(void);

#endif
