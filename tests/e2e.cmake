# End-to-end runs of the real game binary, each under its own Xvfb, driven
# by xdotool and checked on screenshots (tests/e2e/NAME.sh, tests/e2e/lib/e2e.sh).
foreach(e2e_test exit_status window play command_line play_script)
  kx52_add_e2e_test(e2e_${e2e_test} ${e2e_test}.sh 120)
endforeach()
# The window at scales 1, 2 and 3 and at the scale that fits four screens;
# the window on its monitor under xfwm4 and openbox, and the focus.
kx52_add_e2e_test(e2e_window_scale window_scale.sh 300)
kx52_add_e2e_test(e2e_desktop_window desktop_window.sh 300)
# The Debian package built twice the same, linted, and the source package;
# it leaves the package in e2e-deb/ for e2e_install, which installs and runs
# it (and the `cmake --install` copy) from an empty folder.
set(KX52_E2E_DEB_DIR ${CMAKE_BINARY_DIR}/e2e-deb)
kx52_add_e2e_test(e2e_package package.sh 600)
set_property(TEST e2e_package APPEND PROPERTY ENVIRONMENT "KX52_DEB_OUT=${KX52_E2E_DEB_DIR}")
set_tests_properties(e2e_package PROPERTIES FIXTURES_SETUP kx52_deb)
kx52_add_e2e_test(e2e_install install.sh 400)
set_property(TEST e2e_install APPEND PROPERTY ENVIRONMENT "KX52_DEB=${KX52_E2E_DEB_DIR}/kx52_1.0.0_amd64.deb")
set_tests_properties(e2e_install PROPERTIES FIXTURES_REQUIRED kx52_deb)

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
  kx52_add_e2e_test(e2e_input_flood input_flood.sh 300)
  set_property(TEST e2e_input_flood APPEND PROPERTY ENVIRONMENT "KX52_X_FLOOD=$<TARGET_FILE:x_flood>")
endif()
