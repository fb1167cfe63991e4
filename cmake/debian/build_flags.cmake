# Debian's build flags (dpkg-buildflags), with every hardening feature on:
# PIE, the stack protector, _FORTIFY_SOURCE, full RELRO and immediate binding.
# The package preset turns this on. dpkg-buildflags runs in the source
# directory, so its -ffile-prefix-map maps that directory to "."; a build
# directory outside it gets a map of its own. Together they keep the build's
# paths out of the executables, which a reproducible package needs.
option(FIRE_DEBIAN_BUILD_FLAGS "Compile and link with dpkg-buildflags' flags, hardening=+all" OFF)
if(NOT FIRE_DEBIAN_BUILD_FLAGS)
  return()
endif()
find_program(FIRE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT FIRE_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "FIRE_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (Debian package dpkg-dev; "
    "scripts/install-deps --package installs it)")
endif()
set(fire_debian_flags "")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${FIRE_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE fire_debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${fire_debian_CPPFLAGS} ${fire_debian_CXXFLAGS}")
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE fire_build_in_source)
if(NOT fire_build_in_source)
  string(APPEND CMAKE_CXX_FLAGS " -ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${fire_debian_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${fire_debian_LDFLAGS}")
message(STATUS "Debian build flags: ${fire_debian_CPPFLAGS} ${fire_debian_CXXFLAGS} | ${fire_debian_LDFLAGS}")
