// A walk of a datafile's structure before Allegro's loader sees it.
#ifndef KX52_DATAFILE_CHECK_H
#define KX52_DATAFILE_CHECK_H

// Nesting of FILE objects the walk follows before it gives up: Allegro
// follows any depth by recursion, and a deep enough nesting overflows its
// stack.
constexpr int DATAFILE_MAX_DEPTH = 16;

// Most bytes of the (unpacked) stream the walk reads: far above any sound
// set, it bounds the walk's time and what the loader may allocate, and
// every size inside then fits the int fields the loader keeps them in.
constexpr long DATAFILE_MAX_BYTES = 64L * 1024 * 1024;

// Nonzero only when `path` is an Allegro datafile, plain or packed, whose
// every object Allegro's loader reads whole (each property, object body and
// sample's data present in the stream; no object type whose own reader the
// walk does not follow) and whose objects 0 to 3 are samples. Reads through
// Allegro's packfiles; allocates nothing from sizes in the file.
int check_sound_datafile(const char *path);

#endif
