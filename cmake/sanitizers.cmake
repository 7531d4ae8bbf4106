# Sanitizer builds: KX52_SANITIZE=address (AddressSanitizer with
# UndefinedBehaviorSanitizer) or thread (ThreadSanitizer), applied to every
# target of the build: the library, the game, the tools and the tests.
# KX52_FUZZ=ON (with clang++) adds the libFuzzer targets of cmake/fuzz.cmake.
set(KX52_SANITIZE "" CACHE STRING "Sanitizer build: address, thread or empty")
set_property(CACHE KX52_SANITIZE PROPERTY STRINGS "" address thread)
option(KX52_FUZZ "Build the libFuzzer targets (clang++ only)" OFF)

if(KX52_SANITIZE STREQUAL "address")
  set(KX52_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(KX52_SANITIZE STREQUAL "thread")
  set(KX52_SANITIZE_FLAGS -fsanitize=thread)
elseif(NOT KX52_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KX52_SANITIZE must be address, thread or empty, not '${KX52_SANITIZE}'")
endif()
if(KX52_FUZZ)
  # The fuzz targets bring their own sanitizers; the fuzzer's coverage
  # counters go into every object so the game code guides it too.
  set(KX52_SANITIZE_FLAGS -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=undefined)
endif()

if(KX52_SANITIZE_FLAGS)
  # -O1 keeps the build and the runs quick and the reports' stacks whole;
  # it comes after the build type's own level, so it wins.
  add_compile_options(${KX52_SANITIZE_FLAGS} -fno-omit-frame-pointer -O1 -g)
  string(REPLACE "fuzzer-no-link," "" kx52_sanitize_link "${KX52_SANITIZE_FLAGS}")
  add_link_options(${kx52_sanitize_link})
  # Allegro loads its ALSA driver as a module and unloads it at exit, which
  # unloads ALSA too: the configuration cache ALSA never frees is then
  # reported as leaked from an unknown module, which no suppression can
  # name. Linking ALSA into every program keeps it loaded to the end, where
  # its cache is still reachable and no leak is reported.
  find_library(KX52_ASOUND_LIBRARY NAMES libasound.so.2 asound)
  if(KX52_ASOUND_LIBRARY AND KX52_SANITIZE_FLAGS MATCHES "address")
    add_link_options(LINKER:--push-state,--no-as-needed ${KX52_ASOUND_LIBRARY} LINKER:--pop-state)
  endif()
  # Benchmarks mean nothing under a sanitizer: leave them out of the build.
  set(CMAKE_DISABLE_FIND_PACKAGE_benchmark TRUE)

  # The sanitizers' default options, built into every program so that the
  # tests, their discovery at build time and the game all use them with no
  # environment set: the leak suppressions of the libraries we link, and a
  # stack on every report of undefined behaviour.
  #
  # Allegro's sound driver and ALSA have no frame pointers: only the slower
  # unwinder traces a leak of theirs back to the Allegro call that made it,
  # which the suppressions name. Fuzzing keeps the fast one.
  if(KX52_FUZZ)
    set(KX52_ASAN_UNWIND "fast_unwind_on_malloc=1")
  else()
    set(KX52_ASAN_UNWIND "fast_unwind_on_malloc=0")
  endif()
  set(KX52_SANITIZER_OPTIONS_SOURCE ${CMAKE_BINARY_DIR}/sanitizer_options.cpp)
  file(CONFIGURE OUTPUT ${KX52_SANITIZER_OPTIONS_SOURCE} CONTENT [[
// Default sanitizer options of every program of this build.
extern "C" const char *__asan_default_options()
{
   return "detect_stack_use_after_return=1:strict_init_order=1:@KX52_ASAN_UNWIND@";
}

extern "C" const char *__lsan_default_options()
{
   return "suppressions=@CMAKE_SOURCE_DIR@/tests/lsan.supp:print_suppressions=0";
}

extern "C" const char *__ubsan_default_options()
{
   return "print_stacktrace=1:halt_on_error=1";
}

extern "C" const char *__tsan_default_options()
{
   return "halt_on_error=1:second_deadlock_stack=1";
}
]] @ONLY)
  add_library(kx52_sanitizer_options OBJECT ${KX52_SANITIZER_OPTIONS_SOURCE})
  # Every target made after this line links the options' object directly.
  link_libraries(kx52_sanitizer_options)
endif()

if(KX52_FUZZ)
  include(${CMAKE_CURRENT_LIST_DIR}/fuzz.cmake)
endif()
