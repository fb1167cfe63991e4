# The documents every install carries, and the Debian package CPack makes
# from the install tree (`cpack -G DEB` in a build directory, or
# `cpack --preset package`).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${FIRE_PACKAGE_NAME})

set(CPACK_PACKAGE_NAME ${FIRE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "the Fire and Emberlux_ authors")
set(CPACK_PACKAGE_CONTACT "the Fire and Emberlux_ authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated fire in a small window: Fire, Emberlux_ and fire-render")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Two small desktop programs that animate a fire in a fixed-size window, sharing one\n"
  "fire engine: Fire draws its frames as a device-independent bitmap, Emberlux_ through\n"
  "GDI+ functions. fire-render writes the same frames to PNG, animated GIF or raw files\n"
  "without a window.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Depends: from dpkg-shlibdeps, for the libraries the executables link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# fire-saver is a display program for xscreensaver.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
