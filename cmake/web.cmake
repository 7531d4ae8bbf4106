# The browser build, compiled with Debian's emscripten against the Allegro
# (with the browser drivers of ports/allegro-web) and DUMB that
# tools/web.sh builds: kx52.js and kx52.wasm for the page it writes.

# Emscripten's toolchain looks for libraries in its own sysroot only: the
# two folders are given by tools/web.sh and taken as they are.
if(NOT EXISTS ${KX52_WEB_ALLEGRO}/include/allegro.h OR NOT EXISTS ${KX52_WEB_PREFIX}/lib/liballeg.a)
  message(FATAL_ERROR "Allegro for the browser was not found: build it with tools/web.sh")
endif()
set(ALLEGRO_FOUND TRUE)
set(KX52_PORT allegro-web)
# The port's configured platform headers come before Allegro's own.
set(ALLEGRO_INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/ports/allegro-web/include ${KX52_WEB_ALLEGRO}/include)
set(ALLEGRO_LINK_LIBRARIES ${KX52_WEB_PREFIX}/lib/liballeg.a)
set(DUMB_INCLUDE_DIR ${KX52_WEB_PREFIX}/include)
set(ALDMB_LIBRARY ${KX52_WEB_PREFIX}/lib/libaldmb.a)
set(DUMB_LIBRARY ${KX52_WEB_PREFIX}/lib/libdumb.a)
# The libraries' headers are theirs: their warnings are not the game's.
include_directories(SYSTEM ${ALLEGRO_INCLUDE_DIRS} ${DUMB_INCLUDE_DIR})

# WebAssembly's 128-bit vectors and bulk memory, which every current
# browser runs: the row-by-row drawing's loops become vector code, as on
# the desktop, and memset and memcpy (the page clear) single instructions.
add_compile_options(-msimd128 -mbulk-memory)
add_link_options(-mbulk-memory)

# The smaller of Emscripten's two allocators: the game allocates nothing
# once it runs (MALLOC=emmalloc).
# The game's blocking main loop runs as it is: ASYNCIFY lets the two
# waits of the browser drivers (a frame, a rest) hand control back to the
# browser and resume. The page's game worker makes one module per game
# (MODULARIZE), so a new level starts over the old one without a reload,
# and writes the data files into the module's file system before main
# runs; the module runs in a worker as well as on a page (ENVIRONMENT).
set(KX52_WEB_JS_LIBRARY ${CMAKE_SOURCE_DIR}/ports/allegro-web/src/web_allegro.js)
# The page's game worker (dist/web/game_worker.js) comes first in the
# game's kx52.js, which the page starts as its worker: one script to fetch
# before the game can start instead of two in a row. Its 'use strict'
# opens the file, so the module's code after it is strict too.
set(KX52_WEB_WORKER ${CMAKE_SOURCE_DIR}/dist/web/game_worker.js)
# Only the calls that lead to a wait are made resumable (ASYNCIFY_ONLY):
# main, and the drivers' vsync and rest, which Allegro reaches through its
# driver tables. Left to itself ASYNCIFY would take every function that
# makes an indirect call, Allegro's drawing among them, which costs size
# and time. The list names the functions of the optimized build, in which
# the game's loop and Allegro's own vsync and rest are inlined into main or
# are not linked; the linker warns of a name it does not find, the sign of
# a list gone stale.
set(KX52_WEB_ASYNC_PATH main web_gfx_vsync web_rest)
list(JOIN KX52_WEB_ASYNC_PATH "," KX52_WEB_ASYNC_LIST)
set(KX52_WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_IMPORTS=[web_wait_frame,web_sleep] -sASYNCIFY_ONLY=[${KX52_WEB_ASYNC_LIST}]
  -sMODULARIZE -sEXPORT_NAME=createKx52 -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH -sMALLOC=emmalloc -sEXIT_RUNTIME -sEXPORTED_RUNTIME_METHODS=[FS]
  --js-library ${KX52_WEB_JS_LIBRARY})
