// Walks an Allegro datafile through Allegro's own packfile reader, as
// load_datafile reads it (plain or packed, each object's body a chunk,
// compressed or not), before load_datafile may read it. The loader trusts
// the counts and sizes it reads, and any object that fails to load makes it
// free its object table twice; so the walk accepts a file only when every
// object the loader reads is whole and every size it allocates from is
// backed by bytes in the stream. What the loader reads safely, it accepts:
// trailing bytes after the last object, extra bytes in a body, other object
// types after object 3, any sample bits and rate.
#include "sound/datafile_check.h"

#include <cstdint>
#include <cstring>

#include <allegro.h>

// Objects 0 to 3 of the sound file: win, loss, hit, shot.
constexpr int SOUND_OBJECTS = 4;

// Bytes in front of each object's body: its two sizes.
constexpr long CHUNK_HEADER_BYTES = 8;

// Bytes read per step when a body is read through to its end.
constexpr long SKIP_STEP = 4096;

// A read position in the unpacked stream, with the bytes still allowed.
struct DAT_READER {
   PACKFILE *f;
   long *budget;   // bytes the whole walk may still read, shared
};

// Reads n bytes; fails at the end of the stream or of the budget.
static int read_bytes(DAT_READER *r, unsigned char *buf, long n)
{
   if (n > *r->budget)
      return 0;
   if (pack_fread(buf, n, r->f) != n || pack_ferror(r->f))
      return 0;
   *r->budget -= n;
   return 1;
}

// Reads a big-endian 32-bit number, as every datafile number is stored.
static int read_u32(DAT_READER *r, uint32_t *v)
{
   unsigned char b[4];
   if (!read_bytes(r, b, 4))
      return 0;
   *v = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
   return 1;
}

// Reads n bytes and throws them away: they must all be there.
static int skip_bytes(DAT_READER *r, uint32_t n)
{
   unsigned char buf[SKIP_STEP];
   while (n > 0) {
      long step = n < (uint32_t)SKIP_STEP ? (long)n : SKIP_STEP;
      if (!read_bytes(r, buf, step))
         return 0;
      n -= (uint32_t)step;
   }
   return 1;
}

// Object types whose bodies Allegro parses with readers of their own that
// this walk does not follow: each trusts the sizes in its body (a bitmap's
// width and height, a font's glyph counts), and a size the body does not
// back fails the load, which frees the object table twice. An object typed
// as the end marker crashes the loader too.
static int is_unwalked_type(uint32_t type)
{
   return type == (uint32_t)DAT_FONT || type == (uint32_t)DAT_BITMAP
          || type == (uint32_t)DAT_RLE_SPRITE || type == (uint32_t)DAT_C_SPRITE
          || type == (uint32_t)DAT_XC_SPRITE || type == (uint32_t)DAT_END;
}

// Skips the properties in front of an object and reads the object's type.
// Allegro allocates a property's size plus one and reads that many bytes:
// the bytes must be there (a size of 2^32 - 1 would allocate nothing and
// write before the block).
static int read_object_type(DAT_READER *r, uint32_t *type)
{
   for (;;) {
      if (!read_u32(r, type))
         return 0;
      if (*type != (uint32_t)DAT_PROPERTY)
         return 1;
      uint32_t prop_type, size;
      if (!read_u32(r, &prop_type) || !read_u32(r, &size) || size > INT32_MAX)
         return 0;
      if (!skip_bytes(r, size))
         return 0;
   }
}

// Checks a SAMP body of `size` bytes: the header, and sample data the body
// holds in full. Allegro allocates and reads the length the header gives,
// whatever the body holds; and its mixer reads a sample's first value
// before it looks at the length, so an empty sample is read past its end.
static int check_sample(DAT_READER *r, uint32_t size)
{
   unsigned char h[8];
   if (size < sizeof h || !read_bytes(r, h, sizeof h))
      return 0;
   int bits = (int16_t)(uint16_t)((h[0] << 8) | h[1]);
   uint64_t len = ((uint64_t)h[4] << 24) | ((uint64_t)h[5] << 16) | ((uint64_t)h[6] << 8) | h[7];
   // Allegro reads and plays every depth but 8 as 16 bits.
   int bytes = (bits == 8 || bits == -8) ? 1 : 2;
   int channels = bits < 0 ? 2 : 1;
   return len > 0 && len * (uint64_t)(bytes * channels) <= size - sizeof h;
}

// Checks a MIDI body: the divisions, then 32 tracks, each a length and
// that many bytes, which Allegro allocates and reads for any length above 0.
static int check_midi(DAT_READER *r)
{
   unsigned char divisions[2];
   if (!read_bytes(r, divisions, sizeof divisions))
      return 0;
   for (int track = 0; track < MIDI_TRACKS; track++) {
      uint32_t len;
      if (!read_u32(r, &len))
         return 0;
      if ((int32_t)len > 0 && !skip_bytes(r, len))
         return 0;
   }
   return 1;
}

static int walk_objects(DAT_READER *r, int depth, uint32_t first_types[SOUND_OBJECTS]);

// Walks one object (its properties, then its body as a chunk, read through
// to the end of the chunk) and reports its type.
static int walk_object(DAT_READER *r, int depth, uint32_t *type)
{
   if (!read_object_type(r, type) || is_unwalked_type(*type))
      return 0;
   // The chunk starts with its size in the file and its size loaded.
   if (*r->budget < CHUNK_HEADER_BYTES)
      return 0;
   PACKFILE *chunk = pack_fopen_chunk(r->f, FALSE);
   if (!chunk)
      return 0;
   *r->budget -= CHUNK_HEADER_BYTES;
   // The loader takes the body's size from here; a negative one is none
   // it could allocate.
   long size = chunk->normal.todo;
   long budget_at_start = *r->budget;
   DAT_READER body = {chunk, r->budget};
   uint32_t types[SOUND_OBJECTS];
   int ok = size >= 0;
   if (ok && *type == (uint32_t)DAT_SAMPLE)
      ok = check_sample(&body, (uint32_t)size);
   else if (ok && *type == (uint32_t)DAT_MIDI)
      ok = check_midi(&body);
   else if (ok && *type == (uint32_t)DAT_FILE)
      ok = depth < DATAFILE_MAX_DEPTH && walk_objects(&body, depth + 1, types);
   else if (ok)
      ok = skip_bytes(&body, (uint32_t)size);
   // Whatever the loader leaves of a body it skips: it must be there too.
   long left = size - (budget_at_start - *r->budget);
   if (ok && left > 0)
      ok = skip_bytes(&body, (uint32_t)left);
   r->f = pack_fclose_chunk(chunk);
   return ok && r->f && !pack_ferror(r->f);
}

// Walks an object count and that many objects; keeps the types of the
// first few. Bytes after the last object are left alone, as the loader
// leaves them.
static int walk_objects(DAT_READER *r, int depth, uint32_t first_types[SOUND_OBJECTS])
{
   uint32_t count;
   if (!read_u32(r, &count) || count > INT32_MAX - 1)
      return 0;
   memset(first_types, 0, SOUND_OBJECTS * sizeof *first_types);
   for (uint32_t k = 0; k < count; k++) {
      uint32_t type;
      if (!walk_object(r, depth, &type))
         return 0;
      if (k < SOUND_OBJECTS)
         first_types[k] = type;
   }
   return 1;
}

// Checks the datafile magic, the whole object tree, and that the first
// four objects are samples.
static int walk_datafile(PACKFILE *f)
{
   long budget = DATAFILE_MAX_BYTES;
   DAT_READER r = {f, &budget};
   uint32_t dat_magic, types[SOUND_OBJECTS];
   if (!read_u32(&r, &dat_magic) || dat_magic != (uint32_t)DAT_MAGIC)
      return 0;
   if (!walk_objects(&r, 0, types))
      return 0;
   for (int k = 0; k < SOUND_OBJECTS; k++)
      if (types[k] != (uint32_t)DAT_SAMPLE)
         return 0;
   return r.f != NULL;
}

int check_sound_datafile(const char *path)
{
   // Allegro opens "file#object" as an object inside a datafile, which the
   // loader reads without the magic this walk starts with.
   if (!path || strchr(path, '#'))
      return 0;
   PACKFILE *f = pack_fopen(path, F_READ_PACKED);
   if (!f)
      return 0;
   int ok = walk_datafile(f);
   pack_fclose(f);
   return ok;
}
