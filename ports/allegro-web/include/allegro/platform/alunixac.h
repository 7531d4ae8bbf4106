/* What Emscripten's C library and WebAssembly give Allegro: 32-bit colour
 * only (the game draws at 32 bits; the drawing routines of the other
 * depths were most of the module's bytes), a little-endian machine, no
 * threads, no X and no Unix sound drivers, and a plain main(). */
#define ALLEGRO_COLOR32

#define ALLEGRO_HAVE_DIRENT_H
#define ALLEGRO_HAVE_INTTYPES_H
#define ALLEGRO_HAVE_STDINT_H
#define ALLEGRO_HAVE_SYS_STAT_H
#define ALLEGRO_HAVE_SYS_TIME_H
#define ALLEGRO_HAVE_MEMCMP
#define ALLEGRO_HAVE_MKSTEMP

#define ALLEGRO_LITTLE_ENDIAN
#define ALLEGRO_NO_ASM

#define RETSIGTYPE void
