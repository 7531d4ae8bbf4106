# The browser port makes sounds.dat at start-up instead of fetching it,
# with the synthesis of the asset's own generator.
target_sources(kx52core PRIVATE ${CMAKE_SOURCE_DIR}/assets/generate/sounds/sounds_datafile.cpp)
target_include_directories(kx52core PRIVATE ${CMAKE_SOURCE_DIR}/assets/generate)
# The generator's code is a tool's, built with a tool's warnings: the
# game's -Wconversion would only repeat what its integer arithmetic means.
set_source_files_properties(${CMAKE_SOURCE_DIR}/assets/generate/sounds/sounds_datafile.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-conversion)
