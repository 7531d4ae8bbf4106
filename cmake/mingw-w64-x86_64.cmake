# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (package
# mingw-w64): the compilers, windres, and the target's own root for the
# libraries built for it. KX52_WINDOWS_PREFIX, when set, is where
# tools/windows.sh installed static Allegro and DUMB.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KX52_MINGW x86_64-w64-mingw32)

# The posix thread model, whose C++ library has all of the standard thread
# support; its winpthread is linked into the exe like the rest. Debian
# ships the compilers of both models side by side.
find_program(CMAKE_C_COMPILER NAMES ${KX52_MINGW}-gcc-posix ${KX52_MINGW}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${KX52_MINGW}-g++-posix ${KX52_MINGW}-g++)
set(CMAKE_RC_COMPILER ${KX52_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KX52_MINGW} ${KX52_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
