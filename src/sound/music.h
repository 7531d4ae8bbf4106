// The background music, "tapeswirl.mod", played with DUMB.
#ifndef KX52_MUSIC_H
#define KX52_MUSIC_H

#include <aldumb.h>

void register_music_files(void);
DUH *load_music(const char *path);
void start_music(void);
void poll_music(void);

#endif
