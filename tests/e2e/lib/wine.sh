#!/usr/bin/env bash
# Runs a Windows program under Wine for the end-to-end tests, as
# KX52_GAME_RUNNER: tests/e2e/lib/wine.sh PROGRAM.exe ARGS. The prefix's
# services and desktop are started first (wineboot), on the test's display:
# a game started together with them has been seen to hang in set_gfx_mode
# with its window never sized. 64-bit Wine is called directly, as Debian's
# wine wrapper warns on every start when the 32-bit half is missing.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
"$wine" wineboot >/dev/null 2>&1
exec "$wine" "$@"
