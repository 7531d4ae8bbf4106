# End-to-end runs of the real game binary, each under its own Xvfb, driven
# by xdotool and checked on screenshots (tests/e2e/NAME.sh, tools/e2e_lib.sh).
foreach(e2e_test exit_status window play)
  add_test(NAME e2e_${e2e_test}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${e2e_test}.sh)
  set_tests_properties(e2e_${e2e_test} PROPERTIES
    LABELS e2e
    TIMEOUT 120
    ENVIRONMENT "KX52_RUN_DIR=${CMAKE_BINARY_DIR}/run;KX52_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()
