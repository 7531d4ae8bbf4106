# The house's shape, checked on every run: the layering check, run with -P
# (registered in tests/lint.cmake).
#
# Layering: a folder of src/ may include its own headers and those of the
# folders below it, never one above. From the bottom: state (the one record
# of game state), sound (the effects the rules start), playfield, action,
# render, and shell (main, the loop, the tick) on top.
#
# Platform work stays out of src/: no source there includes Xlib or one of
# Allegro's internal headers (its X11 port's xalleg.h, allegro/internal/,
# the platforms' aint*.h); that is the ports' part (ports/allegro-x11).
set(KX52_LAYERS state sound playfield action render shell)
set(KX52_PLATFORM_INCLUDES "^#include <(X11/|xalleg\\.h|allegro/internal/|allegro/platform/aint)")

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
    foreach(line ${platform_includes})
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
    message(FATAL_ERROR "includes against the layering:${wrong}")
  endif()
  return()
endif()
