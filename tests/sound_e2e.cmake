# End-to-end sound tests: the real game under its own Xvfb, its mixed output
# captured to a file through ALSA's file plugin (tests/e2e/lib/sound.sh) and
# checked for silence, sound and timing (tests/e2e/sound_NAME.sh).
foreach(sound_test music effects datafile)
  kx52_add_e2e_test(e2e_sound_${sound_test} sound_${sound_test}.sh 240)
endforeach()
kx52_add_e2e_test(e2e_music_hostile music_hostile.sh 240)
# The buffer the sound opens with through a private PipeWire, the player's
# own settings winning; the latency it gives is measured, not tested, by
# tools/sound_latency.sh.
if(TARGET kx52_alsa_probe)
  kx52_add_e2e_test(e2e_sound_buffer sound_buffer.sh 180)
  set_property(TEST e2e_sound_buffer APPEND PROPERTY ENVIRONMENT "KX52_ALSA_PROBE=$<TARGET_FILE:kx52_alsa_probe>")
endif()
# The balance of the sound under real play is measured, not tested, by
# tools/sound_balance.sh and tools/sound_ends_under_fire.sh: a loaded machine
# moves its figures. sound_balance_of_committed_assets checks the same
# targets offline.
