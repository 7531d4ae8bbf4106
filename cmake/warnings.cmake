# Warnings on for the project's own code. The game's sources (src/) also
# get -Wconversion, since positions and speeds are 32-bit floats and a
# silent widening or narrowing changes the game; with KX52_WERROR (the test
# presets, which CI builds) any warning there stops the build, so no new
# one lands.
option(KX52_WERROR "Stop the build on a warning in the game's sources" OFF)

# -Wall -Wextra for a tool, test or benchmark.
function(kx52_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The stricter set for the game's library and executable.
function(kx52_source_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion)
  if(KX52_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
