# Debian's build flags, as dpkg-buildflags gives them with every hardening
# feature on (stack protector, fortified functions, format checks, read-only
# relocations bound at start-up), for every target of a native build. The
# file prefix maps take the source and build folders out of the objects, so
# two builds of the same sources in different folders link the same bytes
# (and the same build-id). Sanitizer and fuzz builds bring flags of their
# own and are left alone; so is a machine without dpkg-dev.
option(KX52_DEBIAN_BUILDFLAGS "Build with Debian's hardening flags (dpkg-buildflags)" ON)

if(NOT KX52_DEBIAN_BUILDFLAGS OR WIN32 OR CMAKE_CROSSCOMPILING OR KX52_SANITIZE OR KX52_FUZZ)
  return()
endif()
find_program(KX52_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KX52_DPKG_BUILDFLAGS)
  list(APPEND KX52_SKIPPED "Debian's hardening flags (no dpkg-buildflags: Debian package dpkg-dev)")
  return()
endif()

# Reads one kind of flags; dpkg-buildflags maps the folder it runs in to
# ".", so it runs in the source folder.
function(kx52_buildflags kind out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
    ${KX52_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

kx52_buildflags(CPPFLAGS kx52_cppflags)
kx52_buildflags(CXXFLAGS kx52_cxxflags)
kx52_buildflags(LDFLAGS kx52_ldflags)
# GCC tries the last map first, so a build folder inside the source folder
# becomes "." rather than "./build".
string(APPEND CMAKE_CXX_FLAGS " ${kx52_cppflags} ${kx52_cxxflags} -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${kx52_ldflags}")
