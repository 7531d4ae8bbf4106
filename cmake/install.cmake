# What `cmake --install` puts where (GNUInstallDirs); the packages made
# from the same rules are set up in cmake/package.cmake. Tools, tests and
# benchmarks are not installed.

# The game's own folder below the prefix, in the manner of GNUInstallDirs:
# bin by default; Debian keeps games in games (/usr/games), which the
# package's preset sets. From either, ../share/kx52 is the data folder.
set(KX52_INSTALL_GAMESDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "The game's executable (bin, or games as Debian has it)")
install(TARGETS kx52 RUNTIME DESTINATION ${KX52_INSTALL_GAMESDIR})
# A stripped install (the package's) also drops the compilers' notes, as
# Debian's own packaging does; the build-id stays.
if(CMAKE_STRIP AND NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(game \"${KX52_INSTALL_GAMESDIR}/kx52\")
      if(NOT IS_ABSOLUTE \"\${game}\")
        set(game \"\${CMAKE_INSTALL_PREFIX}/\${game}\")
      endif()
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${game}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip could not drop the notes of \${game}\")
      endif()
    endif()")
endif()
# The default text is the game's own main source.
install(FILES assets/sounds.dat assets/tapeswirl.mod src/shell/kx52.cpp
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kx52)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(WIN32)
  return()
endif()

# The AppStream id, which the menu entry's file name follows.
set(KX52_APP_ID io.github.kx52.kx52)

# Desktop integration: the menu entry, its icons at the sizes of the
# hicolor theme (assets/generate/make_icon scales the 16-pixel picture),
# the manual page and the AppStream metadata.
foreach(size 16 32 48 64 128 256)
  install(FILES assets/icons/kx52-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kx52.png)
endforeach()
install(FILES assets/icons/kx52.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/kx52.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/${KX52_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The menu entry starts the game by its full installed path, which is known
# only at install time (`--prefix`, or /usr for the package): a menu whose
# PATH lacks the games folder (root's, or any but a login shell's) still
# finds it.
install(CODE "
  set(gamesdir \"${KX52_INSTALL_GAMESDIR}\")
  if(NOT IS_ABSOLUTE \"\${gamesdir}\")
    set(gamesdir \"\${CMAKE_INSTALL_PREFIX}/\${gamesdir}\")
  endif()
  set(KX52_DESKTOP_SOURCE \"${CMAKE_SOURCE_DIR}/dist/${KX52_APP_ID}.desktop\")
  set(KX52_DESKTOP_OUTPUT \"${CMAKE_BINARY_DIR}/install/${KX52_APP_ID}.desktop\")
  set(KX52_GAME \"\${gamesdir}/kx52\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/desktop_exec.cmake\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
    TYPE FILE FILES \"\${KX52_DESKTOP_OUTPUT}\")")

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

include(cmake/package.cmake)
