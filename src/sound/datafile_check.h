// A walk of a datafile's structure before Allegro's loader sees it.
#ifndef KX52_DATAFILE_CHECK_H
#define KX52_DATAFILE_CHECK_H

// Nesting of FILE objects the walk follows before it gives up.
constexpr int DATAFILE_MAX_DEPTH = 4;

// Largest datafile the walk accepts, in bytes: every size inside then fits
// the int fields Allegro's loader keeps them in.
constexpr long DATAFILE_MAX_BYTES = 64L * 1024 * 1024;

// Nonzero only when `path` is an uncompressed Allegro datafile whose every
// property, object header and size holds inside the file, whose samples
// carry exactly the data their headers declare, and whose objects 0 to 3
// are samples. Reads with stdio only; allocates nothing from file sizes.
int check_sound_datafile(const char *path);

#endif
