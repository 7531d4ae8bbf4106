# Fuzz corpora, replayed on every test run: each fuzz target built with a
# plain main that feeds it every file of its corpus folder, and the game's
# own data file of that kind where it exists. Under a sanitizer build the
# replay runs with the sanitizers too (the asan stage runs this label). A
# libFuzzer build replays with the fuzz targets themselves (fuzz_NAME
# FILE...) instead.
if(KX52_FUZZ)
  return()
endif()
set(KX52_FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)
set(KX52_FUZZ_ASSET_fuzz_sounds ${CMAKE_SOURCE_DIR}/assets/sounds.dat)
set(KX52_FUZZ_ASSET_fuzz_module ${CMAKE_SOURCE_DIR}/assets/tapeswirl.mod)
foreach(fuzzer fuzz_text fuzz_sounds fuzz_module fuzz_frames)
  add_executable(${fuzzer}_corpus ${KX52_FUZZ_DIR}/${fuzzer}.cpp ${KX52_FUZZ_DIR}/support.cpp
                 ${KX52_FUZZ_DIR}/corpus_runner.cpp)
  target_link_libraries(${fuzzer}_corpus PRIVATE kx52core)
  target_include_directories(${fuzzer}_corpus PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  kx52_warnings(${fuzzer}_corpus)
  set(inputs ${KX52_FUZZ_DIR}/corpus/${fuzzer})
  if(KX52_FUZZ_ASSET_${fuzzer} AND EXISTS ${KX52_FUZZ_ASSET_${fuzzer}})
    list(APPEND inputs ${KX52_FUZZ_ASSET_${fuzzer}})
  endif()
  kx52_add_test(${fuzzer}_corpus LABELS fuzz TIMEOUT 300 COMMAND ${fuzzer}_corpus ${inputs})
endforeach()

# The sound and music corpora under valgrind's memcheck: the sanitizers see
# nothing inside Allegro's and DUMB's own code, memcheck sees every read
# there. Not in sanitizer builds: valgrind cannot run a sanitized program.
if(KX52_VALGRIND AND NOT KX52_SANITIZE)
  foreach(fuzzer fuzz_sounds fuzz_module)
    kx52_add_test(valgrind_${fuzzer}_corpus LABELS fuzz TIMEOUT 600
      COMMAND ${KX52_VALGRIND} --error-exitcode=1 --leak-check=no --track-origins=yes
              --suppressions=${CMAKE_CURRENT_SOURCE_DIR}/valgrind.supp
              $<TARGET_FILE:${fuzzer}_corpus> ${CMAKE_SOURCE_DIR}/fuzz/corpus/${fuzzer})
  endforeach()
endif()
