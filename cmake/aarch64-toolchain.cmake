# Cross build for 64-bit ARM (Debian's g++-aarch64-linux-gnu), run under
# qemu's user-mode emulator; scripts/test-aarch64.sh builds and tests with
# it. The target's zlib, libdeflate and GoogleTest are Debian's arm64
# packages (scripts/install-deps.sh cross), found in the multiarch folders.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MIVRA_TARGET_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${MIVRA_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MIVRA_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${MIVRA_TARGET_TRIPLET})

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MIVRA_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Linked statically: under qemu 7.2 (Debian 12) a dynamically linked
# program of that sysroot hangs in its first pthread_create, and mivra
# scores on threads.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)
set(LIBDEFLATE_LIBRARY /usr/lib/${MIVRA_TARGET_TRIPLET}/libdeflate.a CACHE FILEPATH
  "libdeflate of the target, static")

# CTest and the test discovery run the target's programs through this.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${MIVRA_TARGET_TRIPLET})
