# The fuzzers' corpora, replayed on every test run: each fuzz target built
# with a plain main that feeds it every file of its corpus folder, and the
# game's own data file of that kind where it exists. Under a sanitizer build
# the replay runs with the sanitizers too. A libFuzzer build replays with
# the fuzz targets themselves (fuzz_NAME FILE...) instead.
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
  add_test(NAME ${fuzzer}_corpus COMMAND ${fuzzer}_corpus ${inputs})
  set_tests_properties(${fuzzer}_corpus PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
endforeach()
