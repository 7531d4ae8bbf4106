# The house's shape, checked on every run: the layering check, run with -P
# (registered in tests/lint.cmake).
#
# Layering: a folder of src/ may include its own headers and those of the
# folders below it, never one above. From the bottom: state (the one record
# of game state, and platform.h, what the game asks of its system), sound
# (the effects the rules start), playfield, action, render, and shell (main,
# the loop, the tick) on top.
#
# Platform work stays out of src/: no source there includes an operating
# system's own header (POSIX's unistd.h, poll.h, fcntl.h, sys/..., Windows'
# windows.h...), Xlib or one of Allegro's internal headers (its X11 port's
# xalleg.h, allegro/internal/, the platforms' aint*.h), and none asks which
# system it is built for (_WIN32, __EMSCRIPTEN__, __unix__, ALLEGRO_WINDOWS
# and their kin). That is the ports' part: each folder of ports/ gives the
# procedures of src/state/platform.h for its system.
set(KX52_LAYERS state sound playfield action render shell)
set(KX52_PLATFORM_INCLUDES "^#include <(X11/|xalleg\\.h|allegro/internal/|allegro/platform/aint\
|sys/|arpa/|netinet/|emscripten|(unistd|poll|fcntl|dirent|dlfcn|pthread|termios|windows|winalleg|io|direct)\\.h>)")
set(KX52_PLATFORM_CONDITIONALS "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|WIN32|EMSCRIPTEN\
|__unix|__linux|__APPLE__|__MACH__|__MINGW|_MSC_VER|__CYGWIN__|__FreeBSD__|__ANDROID__\
|ALLEGRO_(WINDOWS|UNIX|LINUX|MACOSX|DARWIN|WITH_XWINDOWS|XWINDOWS|DOS|BEOS|HAIKU|QNX|PSP|MSVC|MINGW32|USE_CONSTRUCTOR))")

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB sources ${SOURCE_DIR}/src/*/*.h ${SOURCE_DIR}/src/*/*.cpp)
  set(wrong "")
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    list(FIND KX52_LAYERS ${folder} own)
    if(own EQUAL -1)
      string(APPEND wrong "\n  ${source}: src/${folder} is in no layer")
      continue()
    endif()
    file(STRINGS ${source} platform_includes REGEX "${KX52_PLATFORM_INCLUDES}")
    file(STRINGS ${source} platform_conditionals REGEX "${KX52_PLATFORM_CONDITIONALS}")
    foreach(line ${platform_includes} ${platform_conditionals})
      string(APPEND wrong "\n  ${source}: ${line} is platform work, for ports/")
    endforeach()
    file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      list(FIND KX52_LAYERS ${target} other)
      if(other GREATER own)
        string(APPEND wrong "\n  ${source}: ${line} runs up from ${folder} to ${target}")
      endif()
    endforeach()
  endforeach()
  if(wrong)
    message(FATAL_ERROR "sources against the layering:${wrong}")
  endif()
  return()
endif()
