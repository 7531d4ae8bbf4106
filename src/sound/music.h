// The background music, "tapeswirl.mod", played with DUMB.
#ifndef KX52_MUSIC_H
#define KX52_MUSIC_H

void register_music_files(void);
void start_music(void);
void poll_music(void);

#endif
