# The warnings our own code is held to; third-party headers come in as system
# includes. Whether they stop the build is the configuring user's choice:
# CMAKE_COMPILE_WARNING_AS_ERROR, which the presets and CI switch on (and
# `cmake --compile-no-warning-as-error` switches off again).
function(fire_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wdouble-promotion -Wformat=2)
endfunction()
