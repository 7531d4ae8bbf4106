# assets/kx52.ico, the XPM array in ports/allegro-x11/window_icon.cpp and
# the desktop icons in assets/icons must be what assets/generate/make_icon draws today: one
# picture for Windows, X11 and the desktop.
if(TARGET make_icon)
  add_test(NAME icon_matches_generator
    COMMAND make_icon --check ${CMAKE_SOURCE_DIR}/assets/kx52.ico
            ${CMAKE_SOURCE_DIR}/ports/allegro-x11/window_icon.cpp ${CMAKE_SOURCE_DIR}/assets/icons)
  set_tests_properties(icon_matches_generator PROPERTIES LABELS unit)
endif()
