# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers (the
# posix thread model, which C++ threads need): g++-mingw-w64-x86-64-posix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(ORVANEL_WINDOWS_DEPS)
  # The whole program, against the libraries scripts/windows-deps built: Qt
  # as DLLs, the rest static. The programs load the MinGW runtime DLLs that
  # Qt's DLLs load too, so that there is one C++ runtime in the process.
  list(APPEND CMAKE_FIND_ROOT_PATH ${ORVANEL_WINDOWS_DEPS}/qt6 ${ORVANEL_WINDOWS_DEPS}/deps)
  set(ENV{PKG_CONFIG_LIBDIR}
      "${ORVANEL_WINDOWS_DEPS}/deps/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
else()
  # Each program carries its C and C++ runtime, so it runs without the MinGW
  # DLLs beside it (under Wine, or copied to a Windows machine).
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
