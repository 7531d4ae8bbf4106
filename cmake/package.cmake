# The packages `cpack` makes: the Debian package (cpack -G DEB, best from
# the deb preset, which configures the build for /usr and /usr/games) and
# the source package (cpack --config CPackSourceConfig.cmake).

# The time every file of a package carries: the last changelog entry's, so
# two builds of one version give the same bytes whenever they run. A
# SOURCE_DATE_EPOCH in the environment wins (cmake/cpack_project.cmake).
find_program(KX52_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(CPACK_KX52_SOURCE_DATE_EPOCH "")
if(KX52_DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${KX52_DPKG_PARSECHANGELOG} -l ${CMAKE_SOURCE_DIR}/dist/changelog -STimestamp
    OUTPUT_VARIABLE CPACK_KX52_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE changelog_status)
  if(NOT changelog_status EQUAL 0 OR NOT CPACK_KX52_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "dpkg-parsechangelog cannot read the date of dist/changelog")
  endif()
endif()
set(CPACK_KX52_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_project.cmake)

# The settings reach cpack as written, regular expressions included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kx52)
set(CPACK_PACKAGE_VENDOR "the kx52 authors")
set(CPACK_PACKAGE_CONTACT "the kx52 authors <kx52@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: shoot the lines of a text file away")
set(CPACK_PACKAGE_DESCRIPTION "The lines of a text file scroll down an 80 by 60 grid of
character cells; the player's @ at the bottom moves left and right and
fires straight up, erasing the characters it hits. A printable character
leaving the bottom row loses the game; the whole text passing wins it.
By default the text is the game's own main source. Built on Allegro 4
and DUMB, with music and sound effects.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The source package holds what git tracks: build folders, the git folder
# and (at cpack time, where the sources are a git checkout) every untracked
# file stay out.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME kx52-${PROJECT_VERSION})
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" kx52_source_regex "${CMAKE_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "^${kx52_source_regex}/build[^/]*/")
string(FIND "${CMAKE_BINARY_DIR}/" "${CMAKE_SOURCE_DIR}/" binary_in_source)
if(binary_in_source EQUAL 0)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" kx52_binary_regex "${CMAKE_BINARY_DIR}")
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${kx52_binary_regex}/")
endif()
include(CPack)
