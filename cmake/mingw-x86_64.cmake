# Cross build for 64-bit Windows with Debian's mingw-w64 x86_64 toolchain;
# tests run under 64-bit Wine, through its 64-bit loader.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MINGW_PREFIX x86_64-w64-mingw32)
set(WINE_LOADER_NAMES wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
