// Analyses of captures of the game's output against the report's renders.
#ifndef KX52_CAPTURES_H
#define KX52_CAPTURES_H

#include "offline_mixer.h"

STEREO read_frames(const char *path, long skip, bool is_unsigned);
int report_match(const char *raw, const char *wav);
int report_capture(const char *path, double from, double to);
int report_whole(const char *raw, const char *wav);

#endif
