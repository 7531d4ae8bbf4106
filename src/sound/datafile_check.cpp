// Walks an Allegro datafile with plain stdio before load_datafile may read
// it. Allegro's loader trusts every count and size it reads: a file cut
// short inside an object makes it free the same table twice, an object
// count larger than the objects present makes it crash reading past the
// end, and a sample whose length exceeds its data loads anyway, padded
// with made-up values the mixer would play. So every field the loader
// relies on is bounded here by the file itself.
#include "sound/datafile_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <allegro.h>

// Objects 0 to 3 of the sound file: win, loss, hit, shot.
constexpr int SOUND_OBJECTS = 4;

// Smallest object: type id, size in the file and size when loaded.
constexpr long OBJECT_HEADER_BYTES = 12;

// A read position in the open file.
struct DAT_READER {
   FILE *f;
   long pos;   // offset of the next byte to read
};

// Reads n bytes, refusing to read past `end`.
static int read_bytes(DAT_READER *r, long end, unsigned char *buf, long n)
{
   if (n > end - r->pos)
      return 0;
   if (fread(buf, 1, (size_t)n, r->f) != (size_t)n)
      return 0;
   r->pos += n;
   return 1;
}

// Reads a big-endian 32-bit number, as every datafile number is stored.
static int read_u32(DAT_READER *r, long end, uint32_t *v)
{
   unsigned char b[4];
   if (!read_bytes(r, end, b, 4))
      return 0;
   *v = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
   return 1;
}

// Moves the read position forward by n bytes, no further than `end`.
static int skip_bytes(DAT_READER *r, long end, uint32_t n)
{
   if ((long)n > end - r->pos)
      return 0;
   if (fseek(r->f, r->pos + (long)n, SEEK_SET) != 0)
      return 0;
   r->pos += (long)n;
   return 1;
}

// Object types whose bodies Allegro parses with readers this walk does not
// follow, and the end marker; any other type but FILE and SAMP loads as a
// plain block of bytes.
static int is_unwalked_type(uint32_t type)
{
   return type == (uint32_t)DAT_FONT || type == (uint32_t)DAT_MIDI || type == (uint32_t)DAT_BITMAP
          || type == (uint32_t)DAT_RLE_SPRITE || type == (uint32_t)DAT_C_SPRITE
          || type == (uint32_t)DAT_XC_SPRITE || type == (uint32_t)DAT_END;
}

// Skips the properties in front of an object and reads the object's type.
static int read_object_type(DAT_READER *r, long end, uint32_t *type)
{
   for (;;) {
      if (!read_u32(r, end, type))
         return 0;
      if (*type != (uint32_t)DAT_PROPERTY)
         return 1;
      uint32_t prop_type, size;
      if (!read_u32(r, end, &prop_type) || !read_u32(r, end, &size))
         return 0;
      if (!skip_bytes(r, end, size))
         return 0;
   }
}

// Checks a SAMP body of `size` bytes: bits Allegro plays (the loader treats
// any value but 8 as 16), a nonzero rate, and a length whose data fills the
// body exactly.
static int check_sample(DAT_READER *r, long end, uint32_t size)
{
   unsigned char h[8];
   if (size < sizeof h || !read_bytes(r, end, h, sizeof h))
      return 0;
   int bits = (int16_t)(uint16_t)((h[0] << 8) | h[1]);
   uint32_t freq = ((uint32_t)h[2] << 8) | h[3];
   uint64_t len = ((uint64_t)h[4] << 24) | ((uint64_t)h[5] << 16) | ((uint64_t)h[6] << 8) | h[7];
   int channels = bits < 0 ? 2 : 1;
   int bytes = (bits == 8 || bits == -8) ? 1 : 2;
   if ((bits != 8 && bits != 16 && bits != -8 && bits != -16) || freq == 0 || len == 0)
      return 0;
   return len * (uint64_t)(bytes * channels) == size - sizeof h;
}

static int walk_file_body(DAT_READER *r, long end, int depth, uint32_t *count,
                          uint32_t first_types[SOUND_OBJECTS]);

// Walks one object (its properties, header and body) and reports its type.
static int walk_object(DAT_READER *r, long end, int depth, uint32_t *type)
{
   uint32_t stored, loaded;
   if (!read_object_type(r, end, type) || is_unwalked_type(*type))
      return 0;
   if (!read_u32(r, end, &stored) || !read_u32(r, end, &loaded))
      return 0;
   // Equal sizes mean an uncompressed body; it must lie inside the file.
   // An empty body is refused too: Allegro allocates zero bytes for it, and
   // where that gives NULL the loader takes its failing path.
   if (stored != loaded || stored == 0 || (long)stored > end - r->pos)
      return 0;
   long body_end = r->pos + (long)stored;
   if (*type == (uint32_t)DAT_SAMPLE && !check_sample(r, body_end, stored))
      return 0;
   if (*type == (uint32_t)DAT_FILE) {
      uint32_t count, types[SOUND_OBJECTS];
      if (depth >= DATAFILE_MAX_DEPTH || !walk_file_body(r, body_end, depth + 1, &count, types))
         return 0;
   }
   return skip_bytes(r, body_end, (uint32_t)(body_end - r->pos));
}

// Walks an object count and that many objects, which must end exactly at
// `end`; keeps the types of the first few objects.
static int walk_file_body(DAT_READER *r, long end, int depth, uint32_t *count,
                          uint32_t first_types[SOUND_OBJECTS])
{
   if (!read_u32(r, end, count))
      return 0;
   if (*count > (uint64_t)(end - r->pos) / OBJECT_HEADER_BYTES)
      return 0;
   memset(first_types, 0, SOUND_OBJECTS * sizeof *first_types);
   for (uint32_t k = 0; k < *count; k++) {
      uint32_t type;
      if (!walk_object(r, end, depth, &type))
         return 0;
      if (k < SOUND_OBJECTS)
         first_types[k] = type;
   }
   return r->pos == end;
}

// Size of an open file in bytes, or -1.
static long file_size(FILE *f)
{
   if (fseek(f, 0, SEEK_END) != 0)
      return -1;
   long size = ftell(f);
   if (size < 0 || fseek(f, 0, SEEK_SET) != 0)
      return -1;
   return size;
}

// Checks the two magic numbers, the whole object tree, and that the first
// four objects are samples.
static int walk_datafile(FILE *f)
{
   DAT_READER r = {f, 0};
   long end = file_size(f);
   uint32_t pack_magic, dat_magic, count, types[SOUND_OBJECTS];
   if (end < 0 || end > DATAFILE_MAX_BYTES)
      return 0;
   // Only the no-pack magic: packed and appended-to-program files are not ours.
   if (!read_u32(&r, end, &pack_magic) || pack_magic != (uint32_t)F_NOPACK_MAGIC)
      return 0;
   if (!read_u32(&r, end, &dat_magic) || dat_magic != (uint32_t)DAT_MAGIC)
      return 0;
   if (!walk_file_body(&r, end, 0, &count, types) || count < SOUND_OBJECTS)
      return 0;
   for (int k = 0; k < SOUND_OBJECTS; k++)
      if (types[k] != (uint32_t)DAT_SAMPLE)
         return 0;
   return 1;
}

int check_sound_datafile(const char *path)
{
   // Allegro opens "file#object" as an object inside a datafile, which is
   // not the file this walk would read.
   if (!path || strchr(path, '#'))
      return 0;
   FILE *f = fopen(path, "rb");
   if (!f)
      return 0;
   int ok = walk_datafile(f);
   fclose(f);
   return ok;
}
