# Cross build for 32-bit Windows with Debian's mingw-w64 i686 toolchain;
# tests run under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
