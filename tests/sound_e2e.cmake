# End-to-end sound tests: the real game under its own Xvfb, its mixed output
# captured to a file through ALSA's file plugin (tests/e2e/lib/sound.sh) and
# checked for silence, sound and timing (tests/e2e/sound_NAME.sh).
foreach(sound_test music effects datafile)
  kx52_add_e2e_test(e2e_sound_${sound_test} sound_${sound_test}.sh 240)
endforeach()
kx52_add_e2e_test(e2e_music_hostile music_hostile.sh 240)

# The balance of music and effects as the game plays them, measured by the
# sound report on captures.
if(TARGET sound_report)
  kx52_add_e2e_test(e2e_sound_balance sound_balance.sh 300)
  set_property(TEST e2e_sound_balance APPEND PROPERTY
    ENVIRONMENT "KX52_SOUND_REPORT=$<TARGET_FILE:sound_report>")
  # The win and the loss with Space held, twenty games of each, four at a time.
  kx52_add_e2e_test(e2e_sound_ends_under_fire sound_ends_under_fire.sh 900)
  set_property(TEST e2e_sound_ends_under_fire APPEND PROPERTY
    ENVIRONMENT "KX52_SOUND_REPORT=$<TARGET_FILE:sound_report>")
endif()
