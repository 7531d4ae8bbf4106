// Reading the text so that Esc can end the wait. A text from a pipe or a
// terminal comes as its writer writes; a writer that stays silent must not
// keep the player from leaving.
#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "state/keys.h"
#include "state/platform.h"

// Reads up to WANT bytes, whatever has come. While nothing comes it looks at
// Esc every 50 ms, held or pressed since the main loop last looked, and a
// press ends the text where it stands (returning 0); the press stays
// latched, so the main loop then sees Esc.
size_t read_text_block(FILE *file, unsigned char *block, size_t want)
{
   struct pollfd source = {fileno(file), POLLIN, 0};
   for (;;) {
      int ready = poll(&source, 1, 50);
      if (ready == 0 && key_held_or_latched(KEY_ESC))
         return 0;
      if (ready == 0 || (ready < 0 && errno == EINTR))
         continue;
      // Ready, at its end, or failing: read() says which.
      ssize_t got = read(source.fd, block, want);
      if (got >= 0)
         return (size_t)got;
      if (errno != EINTR)
         return 0;
   }
}
