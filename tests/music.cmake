# The committed music must be exactly what assets/generate/make_music writes. This file
# registers that test when included, and is the test when run with -P.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${MAKE_MUSIC} ${FRESH} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "make_music failed: ${made}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH} ${COMMITTED} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} differs from a fresh make_music run: regenerate it")
  endif()
  return()
endif()

add_test(NAME music_asset_is_reproducible
  COMMAND ${CMAKE_COMMAND}
    -DMAKE_MUSIC=$<TARGET_FILE:make_music>
    -DFRESH=${CMAKE_BINARY_DIR}/tapeswirl-fresh.mod
    -DCOMMITTED=${CMAKE_SOURCE_DIR}/assets/tapeswirl.mod
    -P ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(music_asset_is_reproducible PROPERTIES LABELS unit)
