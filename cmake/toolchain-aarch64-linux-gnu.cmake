# Cross-compiles for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu.
# Libraries come from Debian's arm64 packages installed alongside the host's
# (multiarch: /usr/lib/aarch64-linux-gnu, headers shared in /usr/include);
# programs built here run on this machine under qemu-user, which is how
# CTest and gtest_discover_tests run them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(FIRE_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${FIRE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FIRE_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${FIRE_CROSS_TRIPLET})
set(PKG_CONFIG_EXECUTABLE ${FIRE_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# Search the target's libraries and packages only (multiarch directories),
# the host's programs only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

find_program(FIRE_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FIRE_QEMU_AARCH64} -L /usr/${FIRE_CROSS_TRIPLET})
