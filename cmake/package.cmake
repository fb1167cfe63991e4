# The documents every install carries, and the Debian package CPack makes
# from the install tree (`cpack -G DEB` in a build directory, or
# `cpack --preset package`).
include(cmake/debian/source_date_epoch.cmake)

set(FIRE_PACKAGE_MAINTAINER "the Fire and Emberlux_ authors <fire-emberlux@example.org>" CACHE STRING
  "The Debian package's Maintainer (\"Name <address>\")")
set(fire_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${FIRE_PACKAGE_NAME})

# The time the package's files carry, and its changelog's date.
fire_source_date_epoch(FIRE_SOURCE_DATE_EPOCH)
if(FIRE_SOURCE_DATE_EPOCH STREQUAL "")
  string(TIMESTAMP FIRE_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
else()
  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${FIRE_SOURCE_DATE_EPOCH})
  string(TIMESTAMP FIRE_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
endif()

# Debian's machine-readable copyright (the MIT licence, which Debian calls
# Expat), the changelog and the README.
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
fire_compress_file(${PROJECT_BINARY_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
  ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${fire_doc_dir})

set(CPACK_PACKAGE_NAME ${FIRE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "the Fire and Emberlux_ authors")
set(CPACK_PACKAGE_CONTACT "${FIRE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated fire in a small window: Fire, Emberlux_ and fire-render")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Two small desktop programs that animate a fire in a fixed-size window,\n"
  "sharing one fire engine: Fire draws its frames as a device-independent\n"
  "bitmap, Emberlux_ through GDI+ functions. fire-render writes the same\n"
  "frames to PNG, animated GIF or raw files without a window.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Programs for the X Window System, in /usr/bin with their manual pages in
# section 1 (Section games would put them in /usr/games, section 6).
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# Depends: from dpkg-shlibdeps, for the libraries the executables link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Reproducible: the commit's time on every file (cpack_project_config.cmake)
# and no compiler comments in the executables (tidy_staging.cmake).
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/cpack_project_config.cmake.in
  ${PROJECT_BINARY_DIR}/debian/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/cpack_project_config.cmake)
set(CPACK_FIRE_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/tidy_staging.cmake)
# fire-saver is a display program for xscreensaver.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
