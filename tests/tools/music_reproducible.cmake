# The committed music must be exactly what assets/generate/make_music
# writes: the test music_asset_is_reproducible, run with -P
# (tests/assets.cmake).
execute_process(COMMAND ${MAKE_MUSIC} ${FRESH} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_music failed: ${made}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH} ${COMMITTED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from a fresh make_music run: regenerate it")
endif()
