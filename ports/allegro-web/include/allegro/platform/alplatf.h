/* The browser port poses as a Unix platform with no assembler: the C
 * drawing routines, the Unix configuration header, and none of the Unix
 * drivers (src/ holds the browser's own). */
#define ALLEGRO_UNIX
#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
