// Fuzz target: any bytes as "sounds.dat". Our own walk of the structure
// decides; only a file it passes reaches Allegro's loader, and then every
// byte of every loaded sample is read, as the mixer would read it.
#include <cstddef>
#include <cstdint>

#include <allegro.h>

#include "sound/datafile_check.h"
#include "support.h"

// Bytes of sample data Allegro's mixer reads for a sample.
static size_t sample_bytes(const SAMPLE *sample)
{
   size_t per_value = sample->bits == 8 ? 1 : 2;
   size_t channels = sample->stereo ? 2 : 1;
   return (size_t)sample->len * channels * per_value;
}

// Reads every byte of every sample of the datafile; a sample whose length
// runs past its data shows here as an out-of-bounds read.
static unsigned read_all_samples(const DATAFILE *data)
{
   unsigned sum = 0;
   for (const DATAFILE *object = data; object->type != DAT_END; object++) {
      if (object->type != DAT_SAMPLE)
         continue;
      const SAMPLE *sample = (const SAMPLE *)object->dat;
      const volatile uint8_t *bytes = (const uint8_t *)sample->data;
      for (size_t k = 0, n = sample_bytes(sample); k < n; k++)
         sum += bytes[k];
   }
   return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   install_headless_allegro();
   const char *path = write_input_file(data, size);
   if (!check_sound_datafile(path))
      return 0;
   DATAFILE *loaded = load_datafile(path);
   if (!loaded)
      return 0;
   read_all_samples(loaded);
   unload_datafile(loaded);
   return 0;
}
