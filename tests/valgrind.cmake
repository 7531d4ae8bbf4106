# The real game under valgrind's memcheck (tests/e2e/valgrind.sh). Not in
# sanitizer builds: valgrind cannot run a sanitized program.
if(NOT KX52_SANITIZE AND NOT KX52_FUZZ)
  kx52_add_e2e_test(e2e_valgrind valgrind.sh 600)
endif()

# The sound and music corpora under memcheck: the sanitizers see nothing
# inside Allegro's and DUMB's own code, memcheck sees every read there.
find_program(KX52_VALGRIND valgrind)
if(KX52_VALGRIND AND NOT KX52_SANITIZE AND NOT KX52_FUZZ)
  foreach(fuzzer fuzz_sounds fuzz_module)
    add_test(NAME valgrind_${fuzzer}_corpus
      COMMAND ${KX52_VALGRIND} --error-exitcode=1 --leak-check=no --track-origins=yes
              --suppressions=${CMAKE_CURRENT_SOURCE_DIR}/valgrind.supp
              $<TARGET_FILE:${fuzzer}_corpus> ${CMAKE_SOURCE_DIR}/fuzz/corpus/${fuzzer})
    set_tests_properties(valgrind_${fuzzer}_corpus PROPERTIES LABELS fuzz TIMEOUT 600)
  endforeach()
endif()

# The one danger of a datafile that shows in Allegro's mixer, not its
# loader (tests/e2e/sound_empty_sample.sh).
if(TARGET load_unchecked)
  kx52_add_e2e_test(e2e_sound_empty_sample sound_empty_sample.sh 300)
endif()
