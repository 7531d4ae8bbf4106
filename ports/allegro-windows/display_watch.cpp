// The lost display on Windows, as Wine meets it. When Wine's X server goes,
// the process never ends: a Wine thread that meets the lost connection
// calls exit() from Xlib's handler and stays there, others never look, and
// the game's loop spins on at several cores' worth. So a thread of the
// game's asks where the pointer is every quarter second, which Wine asks
// of the X server; a second thread watches the first, and when an ask has
// not come back within ANSWER_LIMIT_MS the display is lost: the process
// ends with one line and status 1, as it does on X11. On Windows itself
// the ask never waits.
#include <atomic>
#include <initializer_list>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "state/platform.h"

constexpr DWORD ASK_EVERY_MS = 250;
constexpr DWORD ANSWER_LIMIT_MS = 3000;

static std::atomic<DWORD> answered_at;   // GetTickCount when the last ask came back

// Asks where the pointer is, again and again.
static DWORD WINAPI ask_display(LPVOID)
{
   for (;;) {
      POINT pointer;
      GetCursorPos(&pointer);
      answered_at = GetTickCount();
      Sleep(ASK_EVERY_MS);
   }
   return 0;
}

// Holds every other thread of the process, so that none is still in the
// exit() that Xlib's handler began while the process is ended: that race
// crashed Wine's teardown now and then.
static void hold_other_threads(void)
{
   HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
   if (snapshot == INVALID_HANDLE_VALUE)
      return;
   THREADENTRY32 entry;
   entry.dwSize = sizeof entry;
   for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
      if (entry.th32OwnerProcessID != GetCurrentProcessId()
          || entry.th32ThreadID == GetCurrentThreadId())
         continue;
      HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
      if (thread) {
         SuspendThread(thread);
         CloseHandle(thread);
      }
   }
   CloseHandle(snapshot);
}

// Ends the process once an ask has gone unanswered too long.
static DWORD WINAPI watch_display(LPVOID)
{
   for (;;) {
      Sleep(ASK_EVERY_MS);
      if (GetTickCount() - answered_at <= ANSWER_LIMIT_MS)
         continue;
      // Straight to the handle, past the C library, whose lock a thread
      // stuck in the lost display may hold; and not exit(), whose DLLs'
      // exit code would wait on such a thread.
      static const char line[] = "kx52: the display no longer answers: it was lost\n";
      DWORD written;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, sizeof line - 1, &written, NULL);
      hold_other_threads();
      TerminateProcess(GetCurrentProcess(), 1);
   }
   return 0;
}

// Starts both threads; call once the library, and with it the window, is up.
void catch_display_loss(void)
{
   answered_at = GetTickCount();
   for (LPTHREAD_START_ROUTINE routine : {ask_display, watch_display}) {
      HANDLE thread = CreateThread(NULL, 0, routine, NULL, 0, NULL);
      if (thread)
         CloseHandle(thread);
   }
}
