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
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${MIVRA_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# CTest and the test discovery run the target's programs through this.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${MIVRA_TARGET_TRIPLET})
