# Cross build for Linux on 64-bit ARM with Debian's aarch64 cross compiler.
# Programs built here run on the build machine under qemu-user, which finds
# the target's loader and libraries under the cross compiler's sysroot;
# CMake uses it to run the tests and to list them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CROSS_PREFIX aarch64-linux-gnu)
set(CROSS_SYSROOT /usr/${CROSS_PREFIX})
# The fuzz build (-DVRIX_CROSS_CLANG=ON) compiles with clang for the target,
# against the cross compiler's libraries: libFuzzer comes with clang.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VRIX_CROSS_CLANG)
if(VRIX_CROSS_CLANG)
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${CROSS_PREFIX})
  set(CMAKE_CXX_COMPILER_TARGET ${CROSS_PREFIX})
else()
  set(CMAKE_C_COMPILER ${CROSS_PREFIX}-gcc)
  set(CMAKE_CXX_COMPILER ${CROSS_PREFIX}-g++)
endif()

set(CMAKE_FIND_ROOT_PATH ${CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEMU_PROGRAM qemu-aarch64)
if(QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_PROGRAM} -L ${CROSS_SYSROOT})
endif()
