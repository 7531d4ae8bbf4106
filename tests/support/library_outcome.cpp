// The child process runs of tests/danger/load_unchecked.
#include "library_outcome.h"

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

// Exit status load_unchecked gives a refused file, and memcheck an error.
constexpr int REFUSED_STATUS = 2;
constexpr int MEMCHECK_ERROR_STATUS = 99;
constexpr rlim_t ADDRESS_LIMIT = 1024L * 1024 * 1024;
constexpr int ALONE_SECONDS = 20;      // a hang: far beyond any real load
constexpr int MEMCHECK_SECONDS = 300;  // memcheck runs some 50 times slower

bool library_outcomes_available()
{
#ifdef KX52_LOAD_UNCHECKED
   return true;
#else
   return false;
#endif
}

#ifdef KX52_LOAD_UNCHECKED
// Runs argv in a child (stdout and stderr to /dev/null), with the address
// space limited when asked; kills it after `seconds`. Returns its wait
// status, or -1 when it was killed for time.
static int run_child(char *const argv[], bool limit_memory, int seconds)
{
   pid_t pid = fork();
   if (pid == 0) {
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
         _exit(127);
      if (limit_memory) {
         struct rlimit limit = {ADDRESS_LIMIT, ADDRESS_LIMIT};
         setrlimit(RLIMIT_AS, &limit);
      }
      execv(argv[0], argv);
      _exit(127);
   }
   if (pid < 0)
      return 127 << 8;
   int status = 0;
   for (int k = 0; k < seconds * 10; k++) {
      if (waitpid(pid, &status, WNOHANG) == pid)
         return status;
      usleep(100 * 1000);
   }
   kill(pid, SIGKILL);
   waitpid(pid, &status, 0);
   return -1;
}
#endif

LIBRARY_OUTCOME run_library_loader(const char *kind, const std::string &bytes)
{
#ifdef KX52_LOAD_UNCHECKED
   std::string path = write_temp_file(bytes);
   char *alone[] = {(char *)KX52_LOAD_UNCHECKED, (char *)kind, (char *)path.c_str(), nullptr};
   int status = run_child(alone, true, ALONE_SECONDS);
   LIBRARY_OUTCOME outcome = SAFE_LOADED;
   if (status == -1)
      outcome = HUNG;
   else if (WIFSIGNALED(status))
      outcome = CRASHED;
   else if (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != REFUSED_STATUS)
      outcome = NOT_RUN;
   else {
      char *memcheck[] = {(char *)KX52_VALGRIND, (char *)"-q", (char *)"--error-exitcode=99",
                          (char *)"--suppressions=" KX52_SOURCE_DIR "/tests/valgrind.supp",
                          (char *)KX52_LOAD_UNCHECKED, (char *)kind, (char *)path.c_str(), nullptr};
      int checked = run_child(memcheck, false, MEMCHECK_SECONDS);
      if (checked == -1)
         outcome = HUNG;
      else if (WIFSIGNALED(checked))
         outcome = CRASHED;
      else if (WEXITSTATUS(checked) == MEMCHECK_ERROR_STATUS)
         outcome = MEMORY_ERROR;
      else if (WEXITSTATUS(status) == REFUSED_STATUS)
         outcome = SAFE_REFUSED;
   }
   std::remove(path.c_str());
   return outcome;
#else
   (void)kind;
   (void)bytes;
   return SAFE_LOADED;
#endif
}

const char *outcome_name(LIBRARY_OUTCOME outcome)
{
   switch (outcome) {
   case SAFE_LOADED: return "loaded safely";
   case SAFE_REFUSED: return "refused safely";
   case CRASHED: return "crashed";
   case HUNG: return "hung";
   case MEMORY_ERROR: return "memory error";
   case NOT_RUN: return "not run";
   }
   return "?";
}
