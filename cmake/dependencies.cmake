# find_package for what one part of the build needs. When the package is
# missing, the message names the Debian package that provides it and the
# option that leaves the part out.
#   fire_find_package(<package> <debian package> <option> [find_package arguments...])
macro(fire_find_package package debian option)
  find_package(${package} ${ARGN} QUIET)
  if(NOT ${package}_FOUND)
    message(FATAL_ERROR
      "${package} was not found. Install Debian's ${debian}, or configure with -D${option}=OFF "
      "to build without the parts that need it.")
  endif()
endmacro()
