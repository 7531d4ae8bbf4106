// The background music, "tapeswirl.mod", played with DUMB.
#ifndef KX52_MUSIC_H
#define KX52_MUSIC_H

constexpr const char *MUSIC_FILE = "tapeswirl.mod";

void register_music_files(void);
void start_music(void);
void poll_music(void);

#endif
