# assets/sounds.dat must be exactly what assets/generate/make_sounds writes: the
# generator runs into the build tree, then the two files are compared.
set(KX52_GENERATED_SOUNDS ${CMAKE_CURRENT_BINARY_DIR}/sounds.generated.dat)

add_test(NAME sounds_dat_generate
  COMMAND make_sounds ${KX52_GENERATED_SOUNDS})
set_tests_properties(sounds_dat_generate PROPERTIES
  LABELS unit
  FIXTURES_SETUP kx52_generated_sounds)

add_test(NAME sounds_dat_matches_generator
  COMMAND ${CMAKE_COMMAND} -E compare_files ${KX52_GENERATED_SOUNDS}
          ${CMAKE_SOURCE_DIR}/assets/sounds.dat)
set_tests_properties(sounds_dat_matches_generator PROPERTIES
  LABELS unit
  FIXTURES_REQUIRED kx52_generated_sounds)
