# Cross-compiles for 64-bit Windows with Debian's mingw-w64. Pass -DULK_WINDOWS_PREFIX=<prefix>
# (printed by scripts/windows-toolchain) so the static Qt and libjpeg there are found.
set(CMAKE_SYSTEM_NAME Windows)
# libjpeg-turbo chooses its SIMD sources from this.
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the default win32 one has no std::thread or std::mutex, which Qt needs.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile projects re-read this file without the cache, so the prefix has to be handed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ULK_WINDOWS_PREFIX)
if(NOT ULK_WINDOWS_PREFIX AND DEFINED ENV{ULK_WINDOWS_PREFIX})
  set(ULK_WINDOWS_PREFIX "$ENV{ULK_WINDOWS_PREFIX}")
endif()

# Host headers and libraries must never leak into a Windows build; host programs (moc, rcc) may.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ULK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
