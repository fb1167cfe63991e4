# Cross-compiles 32-bit Windows executables with Debian's mingw-w64 (i686).
# The posix thread model is the one whose libstdc++ has std::thread and
# std::mutex; the runtime is linked statically so that the executables import
# only the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(FIRE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${FIRE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FIRE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FIRE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FIRE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static C/C++ runtime and winpthreads. The GUI programs are WIN32 executables,
# which CMake links for the GUI subsystem (-mwindows); the rest are console programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release executables carry no symbols.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
