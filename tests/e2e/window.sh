#!/usr/bin/env bash
# The game's window under Xvfb: its size, its name and class (what a dock
# matches with the menu entry's StartupWMClass), and what a frame shows after 1.5 s
# on the default text (the game's own source): bright green text, dim green
# echo layers and the yellow "@" at its starting place.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

e2e_start_xvfb
dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1
e2e_start_game >/dev/null

read -r width height < <(e2e_window_size)
echo "window $E2E_WID: ${width:-?} by ${height:-?}"
e2e_check "the window is 640 by 480" [ "${width:-0}x${height:-0}" = 640x480 ]
geometry=$(e2e_x xdotool getwindowgeometry "$E2E_WID" | sed -n 's/.*Geometry: *//p')
e2e_check "xdotool agrees on the size ($geometry)" [ "$geometry" = 640x480 ]
e2e_require xprop
class=$(e2e_x xprop -id "$E2E_WID" WM_CLASS)
title=$(e2e_x xprop -id "$E2E_WID" WM_NAME)
echo "$class; $title"
# Wine names the class after the executable, kx52.exe.
want_class=${KX52_WINDOW_CLASS:-kx52}
e2e_check "the window's class is \"$want_class\", \"$want_class\"" [ "$class" = "WM_CLASS(STRING) = \"$want_class\", \"$want_class\"" ]
e2e_check "the window's title is \"kx52\"" [ "$title" = 'WM_NAME(STRING) = "kx52"' ]

e2e_wait_text 20
sleep 1.5
shot="$E2E_TMP/frame.png"
e2e_screenshot "$shot"
e2e_check "the screenshot is 640 by 480" [ "$(identify -format '%wx%h' "$shot")" = 640x480 ]
text=$(e2e_count "$shot" 0 0 640 480 'r==0 && g==255 && b==0')
echo_pixels=$(e2e_count "$shot" 0 0 640 480 'r==0 && b==0 && g>=20 && g<=99')
other_green=$(e2e_count "$shot" 0 0 640 480 'r==0 && b==0 && g>=100 && g<=254')
player=$(e2e_count "$shot" 320 460 8 8 'r==255 && g==255 && b==0')
yellow=$(e2e_count "$shot" 0 0 640 480 'r==255 && g==255 && b==0')
echo "bright green text pixels: $text; dim echo pixels (0,20..99,0): $echo_pixels; greens between: $other_green; yellow in x 320..327, y 460..467: $player"
e2e_check "bright green (0,255,0) text is shown" [ "$text" -gt 100 ]
e2e_check "dim green echo layers are shown" [ "$echo_pixels" -gt 100 ]
e2e_check "no green between the echo range and full green" [ "$other_green" -eq 0 ]
e2e_check "the yellow \"@\" stands at (320, 460)" [ "$player" -gt 10 ]
e2e_check "nothing else is yellow ($yellow in all)" [ "$yellow" -eq "$player" ]

status=$(e2e_quit)
e2e_check "Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
e2e_finish
