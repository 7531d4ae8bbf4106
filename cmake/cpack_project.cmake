# Read by cpack for each package it makes, after the configured settings.

# Every file date in the package is the changelog's, unless the
# environment already names a time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_KX52_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KX52_SOURCE_DATE_EPOCH}")
endif()

# A source package from a git checkout leaves out whatever git does not
# track (an untracked folder is listed once, with a closing slash), found
# now rather than when the build was configured.
if(CPACK_INSTALLED_DIRECTORIES AND EXISTS "${CPACK_KX52_SOURCE_DIR}/.git")
  execute_process(COMMAND git -c core.quotePath=false -C "${CPACK_KX52_SOURCE_DIR}"
    ls-files --others --directory OUTPUT_VARIABLE untracked RESULT_VARIABLE git_status)
  if(NOT git_status EQUAL 0)
    message(FATAL_ERROR "git cannot list the untracked files of ${CPACK_KX52_SOURCE_DIR}")
  endif()
  string(REPLACE ";" "\\;" untracked "${untracked}")
  string(REPLACE "\n" ";" untracked "${untracked}")
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" root "${CPACK_KX52_SOURCE_DIR}")
  foreach(path IN LISTS untracked)
    if(path STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${path}")
    if(NOT path MATCHES "/$")
      string(APPEND pattern "$")
    endif()
    list(APPEND CPACK_IGNORE_FILES "^${root}/${pattern}")
  endforeach()
  set(CPACK_SOURCE_IGNORE_FILES "${CPACK_IGNORE_FILES}")
endif()
