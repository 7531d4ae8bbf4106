# Asset checks: each committed asset is exactly what its generator in
# assets/generate writes today.

# assets/kx52.ico, the XPM array in ports/allegro-x11/window_icon.cpp and
# the desktop icons in assets/icons: one picture for Windows, X11 and the
# desktop.
if(TARGET make_icon)
  kx52_add_test(icon_matches_generator LABELS assets TIMEOUT 60
    COMMAND make_icon --check ${CMAKE_SOURCE_DIR}/assets/kx52.ico
            ${CMAKE_SOURCE_DIR}/ports/allegro-x11/window_icon.cpp ${CMAKE_SOURCE_DIR}/assets/icons)
endif()

# assets/sounds.dat: the generator writes into the build tree, then the two
# files are compared.
set(KX52_GENERATED_SOUNDS ${CMAKE_CURRENT_BINARY_DIR}/sounds.generated.dat)
kx52_add_test(sounds_dat_generate LABELS assets TIMEOUT 60
  COMMAND make_sounds ${KX52_GENERATED_SOUNDS})
set_tests_properties(sounds_dat_generate PROPERTIES FIXTURES_SETUP kx52_generated_sounds)
kx52_add_test(sounds_dat_matches_generator LABELS assets TIMEOUT 60
  COMMAND ${CMAKE_COMMAND} -E compare_files ${KX52_GENERATED_SOUNDS} ${CMAKE_SOURCE_DIR}/assets/sounds.dat)
set_tests_properties(sounds_dat_matches_generator PROPERTIES FIXTURES_REQUIRED kx52_generated_sounds)

# assets/tapeswirl.mod (tests/tools/music_reproducible.cmake).
kx52_add_test(music_asset_is_reproducible LABELS assets TIMEOUT 120
  COMMAND ${CMAKE_COMMAND}
    -DMAKE_MUSIC=$<TARGET_FILE:make_music>
    -DFRESH=${CMAKE_BINARY_DIR}/tapeswirl-fresh.mod
    -DCOMMITTED=${CMAKE_SOURCE_DIR}/assets/tapeswirl.mod
    -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/music_reproducible.cmake)
