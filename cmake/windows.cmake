# The Windows build, cross-compiled with cmake/mingw-w64-x86_64.cmake
# against the static Allegro and DUMB that tools/windows.sh builds: one
# kx52.exe that needs no DLL beyond Windows' own.

find_path(ALLEGRO_INCLUDE_DIRS allegro.h)
find_library(ALLEGRO_LIBRARY alleg)
if(NOT ALLEGRO_INCLUDE_DIRS OR NOT ALLEGRO_LIBRARY)
  message(FATAL_ERROR "static Allegro for Windows was not found: build it with tools/windows.sh")
endif()
set(ALLEGRO_FOUND TRUE)
set(KX52_PORT allegro-windows)
# Allegro's Windows drivers: DirectDraw, DirectInput and DirectSound over
# the Win32 window, sound and drawing interfaces.
set(ALLEGRO_LINK_LIBRARIES ${ALLEGRO_LIBRARY}
  dinput ddraw dxguid dsound winmm gdi32 ole32 user32 kernel32)

# Allegro's headers expect the static library's calling convention to be
# said; <cmath> gives M_PI on Windows only when asked.
add_compile_definitions(ALLEGRO_STATICLINK _USE_MATH_DEFINES)
# The C++ runtime, libgcc and winpthread go into the exe itself; a release
# exe carries no symbol table.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)
# The libraries' headers are theirs: their warnings are not the game's.
include_directories(SYSTEM ${ALLEGRO_INCLUDE_DIRS})
