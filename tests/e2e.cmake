# End-to-end runs of the real game binary, each under its own Xvfb, driven
# by xdotool and checked on screenshots (tests/e2e/NAME.sh, tests/e2e/lib/e2e.sh).
foreach(e2e_test exit_status window play command_line)
  kx52_add_e2e_test(e2e_${e2e_test} ${e2e_test}.sh 120)
endforeach()
# The installed game and the Debian package, run from an empty folder.
kx52_add_e2e_test(e2e_install install.sh 400)
# The Debian package built twice the same, linted, and the source package.
kx52_add_e2e_test(e2e_package package.sh 600)

# The edges of the game's surroundings: short key taps, signals, a lost
# display, inputs that never end or block.
foreach(e2e_test key_taps signals display_loss endless_inputs)
  kx52_add_e2e_test(e2e_${e2e_test} ${e2e_test}.sh 300)
endforeach()
