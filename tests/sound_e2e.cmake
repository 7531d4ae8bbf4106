# End-to-end sound tests: the real game under its own Xvfb, its mixed output
# captured to a file through ALSA's file plugin (tools/e2e_sound.sh) and
# checked for silence, sound and timing (tests/e2e/sound_NAME.sh).
foreach(sound_test music effects datafile)
  add_test(NAME e2e_sound_${sound_test}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/sound_${sound_test}.sh)
  set_tests_properties(e2e_sound_${sound_test} PROPERTIES
    LABELS e2e
    TIMEOUT 240
    ENVIRONMENT "KX52_RUN_DIR=${CMAKE_BINARY_DIR}/run;KX52_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()
