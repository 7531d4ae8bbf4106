# Writes the menu entry KX52_DESKTOP_SOURCE to KX52_DESKTOP_OUTPUT with its
# Exec line starting the game by its full path KX52_GAME. Run at install
# time, when the prefix is known. A path with characters the desktop entry
# format reserves is quoted and escaped as that format asks.
set(exec "${KX52_GAME}")
if(NOT exec MATCHES "^[A-Za-z0-9/._+,:=@-]+$")
  # Inside quotes, ", `, $ and \ take a backslash; then the value's own
  # escaping doubles every backslash again.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
file(READ "${KX52_DESKTOP_SOURCE}" entry)
string(REPLACE "\nExec=kx52 " "\nExec=${exec} " entry "${entry}")
string(FIND "${entry}" "\nExec=${exec} " found)
if(found EQUAL -1)
  message(FATAL_ERROR "${KX52_DESKTOP_SOURCE}: no Exec=kx52 line to complete")
endif()
file(WRITE "${KX52_DESKTOP_OUTPUT}" "${entry}")
