# The files a desktop and a distribution read: the menu entry, the AppStream
# metadata, the manual page, and the installed icons as an independent PNG
# reader sees them. A missing checker skips its test, which tools/test.sh
# counts as a failure.

# Registers NAME as COMMAND..., skipped when PROGRAM is not installed.
function(kx52_add_dist_test name program)
  find_program(KX52_PROGRAM_${name} ${program})
  if(KX52_PROGRAM_${name})
    add_test(NAME ${name} COMMAND ${ARGN})
  else()
    add_test(NAME ${name} COMMAND sh -c "echo 'SKIP: ${program} is not installed'; exit 77")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()

kx52_add_dist_test(dist_desktop_file desktop-file-validate
  desktop-file-validate ${CMAKE_SOURCE_DIR}/dist/${KX52_APP_ID}.desktop)

# Every hint counts, the pedantic ones too.
kx52_add_dist_test(dist_metainfo appstreamcli
  appstreamcli validate --no-net --pedantic ${CMAKE_SOURCE_DIR}/dist/${KX52_APP_ID}.metainfo.xml)

kx52_add_dist_test(dist_man_page man
  bash ${CMAKE_CURRENT_SOURCE_DIR}/dist/man_page.sh ${CMAKE_SOURCE_DIR}/dist/kx52.6)

kx52_add_dist_test(dist_icons compare
  bash ${CMAKE_CURRENT_SOURCE_DIR}/dist/icons.sh ${CMAKE_SOURCE_DIR}/assets/icons
  ${CMAKE_SOURCE_DIR}/assets/kx52.ico)

# The scripts the README tells a user to run are executable in a clone.
kx52_add_dist_test(dist_readme_scripts bash
  bash ${CMAKE_CURRENT_SOURCE_DIR}/dist/readme_scripts.sh ${CMAKE_SOURCE_DIR})
