# shellcheck shell=bash
# Wine prefixes for the measurements, sourced by tools/sound_latency.sh and
# tools/sound_underruns.sh.

# Makes a prefix of Wine's defaults at PREFIX with the wine program WINE;
# KX52_WINE_RENDERER, when set, names the Direct3D renderer in it (a
# setting of the measurement's own prefix, never a player's).
make_wine_prefix() {
  local prefix=$1 wine=$2
  WINEPREFIX="$prefix" WINEDEBUG=-all "$wine" wineboot --init >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver --wait
  [ -n "${KX52_WINE_RENDERER:-}" ] || return 0
  WINEPREFIX="$prefix" WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\Direct3D' \
    /v renderer /d "$KX52_WINE_RENDERER" /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver --wait
}
