# Sound checks: the balance and form of the committed sounds as
# tools/sound_report measures them through Allegro's own mixer, and that
# report's loudness against BS.1770 (tests/tools/sound_balance.cmake). Not
# unit tests: their figures are the same under a sanitizer, and the game's
# code they run is the unit tests' too. The e2e tests that capture the
# game's sound carry this label too (tests/e2e.cmake).
if(TARGET sound_report)
  kx52_add_test(sound_balance_of_committed_assets LABELS sound assets TIMEOUT 300
    COMMAND ${CMAKE_COMMAND}
      -DSOUND_REPORT=$<TARGET_FILE:sound_report>
      -DSOUNDS=${CMAKE_SOURCE_DIR}/assets/sounds.dat
      -DMUSIC=${CMAKE_SOURCE_DIR}/assets/tapeswirl.mod
      -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/sound_balance.cmake)
  find_program(KX52_SOX sox)
  if(KX52_SOX)
    kx52_add_test(sound_report_weighs_loudness_as_bs1770 LABELS sound TIMEOUT 120
      COMMAND ${CMAKE_COMMAND} -DCALIBRATE=1
        -DSOUND_REPORT=$<TARGET_FILE:sound_report> -DSOX=${KX52_SOX}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/sound_balance.cmake)
  else()
    list(APPEND KX52_SKIPPED "the sound report's calibration (no sox: Debian package sox)")
  endif()
endif()
