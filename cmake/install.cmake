# What `cmake --install` puts where (GNUInstallDirs), and the Debian package
# that `cpack -G DEB` makes from the same rules. Tools, tests and
# benchmarks are not installed.
install(TARGETS kx52 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The default text is the game's own main source.
install(FILES assets/sounds.dat assets/tapeswirl.mod src/shell/kx52.cpp
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kx52)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(WIN32)
  return()
endif()

# Desktop integration: the menu entry, its icons at the sizes of the
# hicolor theme (assets/generate/make_icon scales the 16-pixel picture),
# the manual page and the AppStream metadata.
install(FILES dist/kx52.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES assets/icons/kx52-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kx52.png)
endforeach()
install(FILES assets/icons/kx52.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/kx52.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/kx52.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the Debian changelog are installed compressed, as
# Debian wants them (gzip -9n: no name, no time stamp, so the same bytes
# every time).
foreach(file kx52.6 changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/${file})
  execute_process(COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/dist/${file}
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/${file}.gz RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress dist/${file}")
  endif()
endforeach()
# A Debian package wants its changelog and copyright beside the docs.
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian keeps games in /usr/games: the package moves the game there, from
# where ../share/kx52 is still its data folder.
install(CODE "
  if(KX52_DEBIAN_PACKAGE)
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(MAKE_DIRECTORY \"\${prefix}/games\")
    file(RENAME \"\${prefix}/${CMAKE_INSTALL_BINDIR}/kx52\" \"\${prefix}/games/kx52\")
    file(GLOB left \"\${prefix}/${CMAKE_INSTALL_BINDIR}/*\")
    if(NOT left)
      file(REMOVE_RECURSE \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
    endif()
  endif()")
set(CPACK_CUSTOM_INSTALL_VARIABLES KX52_DEBIAN_PACKAGE=1)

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
include(CPack)
