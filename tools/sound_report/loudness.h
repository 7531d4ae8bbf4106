// Level figures of interleaved stereo sound: K-weighted loudness after
// ITU-R BS.1770, peak and RMS, all in dB relative to full scale.
#ifndef KX52_LOUDNESS_H
#define KX52_LOUDNESS_H

#include "offline_mixer.h"

// A stretch of frames, [first, last).
struct SPAN {
   long first, last;
};

double loudness(const STEREO &s, SPAN span);
double gated_loudness(const STEREO &s, SPAN span);
double peak_db(const STEREO &s, SPAN span);
long clipped_samples(const STEREO &s);
double to_db(double amplitude);

#endif
