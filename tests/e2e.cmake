# End-to-end tests: the real game binary, each run under its own Xvfb,
# driven by xdotool and checked on screenshots, its sound captured through
# ALSA's file plugin (tests/e2e/NAME.sh, tests/e2e/lib/).
foreach(e2e_test exit_status window play command_line play_script)
  kx52_add_e2e_test(e2e_${e2e_test} ${e2e_test}.sh 120)
endforeach()
# The window at scales 1, 2 and 3 and at the scale that fits four screens;
# the window on its monitor under xfwm4 and openbox, and the focus.
kx52_add_e2e_test(e2e_window_scale window_scale.sh 300)
kx52_add_e2e_test(e2e_desktop_window desktop_window.sh 300)

# The edges of the game's surroundings: short key taps, signals, a lost or
# silent display, inputs that never end or block, a stalled sound output,
# a 15-bit display.
foreach(e2e_test key_taps signals display_loss endless_inputs silent_display stalled_sound
                 display_depth hostile_start stop_resume)
  kx52_add_e2e_test(e2e_${e2e_test} ${e2e_test}.sh 300)
endforeach()

# Floods of synthetic X input (XTest) while the game runs.
find_library(KX52_XTST Xtst)
find_package(X11)
if(NOT KX52_XTST OR NOT X11_FOUND)
  list(APPEND KX52_SKIPPED "the input flood test (no libXtst: Debian package libxtst-dev)")
else()
  add_executable(x_flood e2e/x_flood.cpp)
  target_link_libraries(x_flood PRIVATE ${KX52_XTST} ${X11_LIBRARIES})
  target_include_directories(x_flood PRIVATE ${X11_INCLUDE_DIR})
  kx52_warnings(x_flood)
  kx52_add_e2e_test(e2e_input_flood input_flood.sh 300 ENVIRONMENT KX52_X_FLOOD=$<TARGET_FILE:x_flood>)
endif()

# The sound the game plays, captured: silence, sound and timing.
foreach(sound_test music effects datafile)
  kx52_add_e2e_test(e2e_sound_${sound_test} sound_${sound_test}.sh 240 LABELS sound)
endforeach()
kx52_add_e2e_test(e2e_music_hostile music_hostile.sh 240 LABELS sound)
# A sound device that does not answer (a stopped PipeWire, an unread FIFO)
# or is not there, and a running PipeWire (tools/lib/sound_server.sh).
kx52_add_e2e_test(e2e_sound_device sound_device.sh 300 LABELS sound)
# The buffer the sound opens with through a private PipeWire, the player's
# own settings winning; the latency it gives is measured, not tested, by
# tools/sound_latency.sh.
if(TARGET kx52_alsa_probe)
  kx52_add_e2e_test(e2e_sound_buffer sound_buffer.sh 180 LABELS sound
    ENVIRONMENT KX52_ALSA_PROBE=$<TARGET_FILE:kx52_alsa_probe>)
endif()
# The one danger of a datafile that shows in Allegro's mixer, not its
# loader.
if(TARGET load_unchecked)
  kx52_add_e2e_test(e2e_sound_empty_sample sound_empty_sample.sh 300 LABELS sound)
endif()
# The balance of the sound under real play is measured, not tested, by
# tools/sound_balance.sh and tools/sound_ends_under_fire.sh: a loaded machine
# moves its figures. tests/sound.cmake checks the same targets offline.

# The real game under valgrind's memcheck. Not in sanitizer builds: valgrind
# cannot run a sanitized program.
if(NOT KX52_SANITIZE AND NOT KX52_FUZZ)
  kx52_add_e2e_test(e2e_valgrind valgrind.sh 600)
endif()

# The Debian package built twice the same, linted, and the source package;
# it leaves the package in e2e-deb/ for e2e_install, which installs and runs
# it (and the `cmake --install` copy) from an empty folder.
set(KX52_E2E_DEB_DIR ${CMAKE_BINARY_DIR}/e2e-deb)
kx52_add_e2e_test(e2e_package package.sh 600 LABELS dist ENVIRONMENT KX52_DEB_OUT=${KX52_E2E_DEB_DIR})
set_tests_properties(e2e_package PROPERTIES FIXTURES_SETUP kx52_deb)
kx52_add_e2e_test(e2e_install install.sh 400 LABELS dist
  ENVIRONMENT KX52_DEB=${KX52_E2E_DEB_DIR}/kx52_${PROJECT_VERSION}_amd64.deb)
set_tests_properties(e2e_install PROPERTIES FIXTURES_REQUIRED kx52_deb)
