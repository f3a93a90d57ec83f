# Cross build for Windows with Debian's mingw-w64 toolchain, included by the
# toolchain file of each architecture once it has set MINGW_PREFIX (the
# compilers' prefix) and CMAKE_SYSTEM_PROCESSOR. Programs built here run on
# Linux under Wine, which CMake uses to run the tests and to list them; the
# including file may name the Wine loader in WINE_LOADER_NAMES.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model's compilers: GoogleTest needs std::mutex, which
# the win32 model of gcc 12 lacks. Everything links the runtime statically,
# so the DLLs still import only KERNEL32 and msvcrt.
set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT WINE_LOADER_NAMES)
  set(WINE_LOADER_NAMES wine)
endif()
find_program(WINE_PROGRAM NAMES ${WINE_LOADER_NAMES} PATHS /usr/lib/wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()
