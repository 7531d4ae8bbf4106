# Dist checks: the files a desktop and a distribution read, the menu entry,
# the AppStream metadata, the manual page, and the installed icons as an
# independent PNG reader sees them; and the scripts the README and docs/
# name, as a clone has them. The package itself is built and installed by
# the e2e tests e2e_package and e2e_install (tests/e2e.cmake).
kx52_add_test(dist_desktop_file LABELS dist TIMEOUT 60 NEEDS desktop-file-validate
  COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/dist/${KX52_APP_ID}.desktop)

# Every hint counts, the pedantic ones too.
kx52_add_test(dist_metainfo LABELS dist TIMEOUT 60 NEEDS appstreamcli
  COMMAND appstreamcli validate --no-net --pedantic ${CMAKE_SOURCE_DIR}/dist/${KX52_APP_ID}.metainfo.xml)

kx52_add_test(dist_man_page LABELS dist TIMEOUT 60 NEEDS man
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dist/man_page.sh ${CMAKE_SOURCE_DIR}/dist/kx52.6)

kx52_add_test(dist_icons LABELS dist TIMEOUT 120 NEEDS compare
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dist/icons.sh ${CMAKE_SOURCE_DIR}/assets/icons
  ${CMAKE_SOURCE_DIR}/assets/kx52.ico)

# The scripts the README and docs/ tell a user to run are executable in a
# clone.
kx52_add_test(dist_readme_scripts LABELS dist TIMEOUT 60
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dist/readme_scripts.sh ${CMAKE_SOURCE_DIR})
