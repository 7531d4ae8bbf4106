// The standard descriptors. A program started with one of 0, 1 or 2 closed
// (`kx52 2>&-`) would hand that number to the next file it opens: the X
// connection took descriptor 2, and ALSA's complaints or the game's own
// error line went into the X stream, which hung start-up for ever.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "state/platform.h"

// Opens each of descriptors 0 to 2 that is closed on the null device, stdin
// for reading and the others for writing; call before anything opens a
// file. The lowest free number is the one opened, so each lands in place.
void open_standard_files(void)
{
   for (int fd = 0; fd <= 2; fd++) {
      if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
         continue;
      int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened != fd && opened != -1)
         close(opened);   // not the lowest free number: nothing to place
   }
}
