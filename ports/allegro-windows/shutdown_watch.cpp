// The shutdown watch on Windows. Removing the sound releases DirectSound;
// under Wine, whose mixer a sound output that takes nothing (a stalled
// device, a full pipe) blocks for ever, that removal never ended and the
// game froze on Esc. While the sound is removed a thread of
// the game's waits; when the removal has not ended within the bound, the
// process ends itself with the status shutdown gives on Windows, 0 (the
// only way there is Esc), and the system reclaims what the library holds.
#include <cstdio>
#include <windows.h>

#include "state/platform.h"

constexpr DWORD REMOVAL_LIMIT_MS = 2000;

static HANDLE removal_done;   // set when the sound is removed

// Waits for the removal to end; past the bound, ends the process without
// the rest of shutdown. TerminateProcess, not exit: the DLLs' own exit
// code may wait on the same blocked mixer.
static DWORD WINAPI watch_shutdown(LPVOID)
{
   if (WaitForSingleObject(removal_done, REMOVAL_LIMIT_MS) == WAIT_OBJECT_0)
      return 0;
   fprintf(stderr, "kx52: the sound output is stalled; ending without closing it\n");
   TerminateProcess(GetCurrentProcess(), 0);
   return 0;
}

// Starts the watch; without an event or a thread, shutdown is not bounded.
void start_shutdown_watch(void)
{
   removal_done = CreateEventW(NULL, TRUE, FALSE, NULL);
   if (!removal_done)
      return;
   HANDLE thread = CreateThread(NULL, 0, watch_shutdown, NULL, 0, NULL);
   if (thread)
      CloseHandle(thread);
}

// The sound is removed: the watch ends.
void end_shutdown_watch(void)
{
   if (removal_done)
      SetEvent(removal_done);
}
