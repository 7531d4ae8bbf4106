// Level figures of interleaved stereo sound, in dB relative to full scale:
// loudness, loudness range and true peak as libebur128 measures them
// (K-weighted, after ITU-R BS.1770 and EBU R 128), sample peaks, clipping.
#ifndef KX52_LOUDNESS_H
#define KX52_LOUDNESS_H

#include "offline_mixer.h"

// A stretch of frames, [first, last).
struct SPAN {
   long first, last;
};

double loudness(const STEREO &s, SPAN span);
double gated_loudness(const STEREO &s, SPAN span);
double loudness_range(const STEREO &s, SPAN span);
double true_peak_db(const STEREO &s, SPAN span);
double peak_db(const STEREO &s, SPAN span);
double share_above(const STEREO &s, SPAN span, double hertz);
long clipped_samples(const STEREO &s);
double to_db(double amplitude);

#endif
