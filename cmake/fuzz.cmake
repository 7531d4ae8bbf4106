# libFuzzer targets (clang++ only): each fuzz/NAME.cpp with the fuzzers'
# shared support, linked with the game library and libFuzzer's own main.
#   cmake --preset fuzz
#   cmake --build --preset fuzz
# Fuzz into a scratch folder seeded from the corpus, then fold what it found
# back into the corpus, keeping only inputs that reach new code:
#   mkdir -p /tmp/text && cp fuzz/corpus/fuzz_text/* /tmp/text
#   build-fuzz/fuzz_text -max_total_time=600 -timeout=60 /tmp/text
#   build-fuzz/fuzz_text -merge=1 -use_counters=0 fuzz/corpus/fuzz_text /tmp/text
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KX52_FUZZ needs clang++: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

set(KX52_FUZZERS fuzz_text fuzz_sounds fuzz_module fuzz_frames)
foreach(fuzzer ${KX52_FUZZERS})
  add_executable(${fuzzer} ${CMAKE_SOURCE_DIR}/fuzz/${fuzzer}.cpp ${CMAKE_SOURCE_DIR}/fuzz/support.cpp)
  target_link_libraries(${fuzzer} PRIVATE kx52core)
  target_include_directories(${fuzzer} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
  kx52_warnings(${fuzzer})
endforeach()
