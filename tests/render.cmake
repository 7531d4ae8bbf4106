# assets/kx52.ico and the XPM array in src/render/icon.cpp must be what
# assets/generate/make_icon draws today: one picture for Windows and X11.
add_test(NAME icon_matches_generator
  COMMAND make_icon --check ${CMAKE_SOURCE_DIR}/assets/kx52.ico
          ${CMAKE_SOURCE_DIR}/src/render/icon.cpp)
set_tests_properties(icon_matches_generator PROPERTIES LABELS unit)
