# Lint checks: the form of the sources, the scripts and the tests
# themselves, on every run. A machine without a checker skips its test.

# Layering, and platform work kept out of src/ (tests/layout.cmake).
kx52_add_test(source_layering LABELS lint TIMEOUT 60
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/layout.cmake)
# The check itself refuses platform work: a planted source fails it.
kx52_add_test(source_layering_refuses_platform_work LABELS lint TIMEOUT 60
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/layering_refusal.sh ${CMAKE_SOURCE_DIR})

# The sources keep the style of .clang-format.
file(GLOB_RECURSE KX52_FORMATTED CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
  ${CMAKE_SOURCE_DIR}/ports/allegro-x11/*.cpp ${CMAKE_SOURCE_DIR}/ports/allegro-x11/*.h
  ${CMAKE_SOURCE_DIR}/ports/allegro-windows/*.cpp ${CMAKE_SOURCE_DIR}/ports/allegro-web/*.cpp)
kx52_add_test(source_format LABELS lint TIMEOUT 120 NEEDS clang-format
  COMMAND clang-format --dry-run --Werror ${KX52_FORMATTED})

# The shell scripts pass shellcheck at its warning level, so no new warning
# lands.
file(GLOB_RECURSE KX52_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.sh ${CMAKE_SOURCE_DIR}/tests/*.sh)
list(APPEND KX52_SCRIPTS ${CMAKE_SOURCE_DIR}/.ci/run)
kx52_add_test(shell_scripts LABELS lint TIMEOUT 120 NEEDS shellcheck
  COMMAND shellcheck --severity=warning ${KX52_SCRIPTS})

# Every test has a readable name, the same on every run, a kind and a
# timeout.
kx52_add_test(test_registration LABELS lint TIMEOUT 60 NEEDS jq
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/test_registration.sh ${CMAKE_BINARY_DIR})
