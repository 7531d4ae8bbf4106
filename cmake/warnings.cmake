# Warnings on for the project's own code.
function(kx52_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
