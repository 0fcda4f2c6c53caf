# Cross build for one of Debian's release architectures, with Debian's own
# cross toolchain, tested under qemu's user-mode emulation with the
# target's libraries from /usr/TRIPLET. Included by cmake/linux-ARCH.cmake,
# which names:
#   cross_triplet        the toolchain's triplet (aarch64-linux-gnu, ...)
#   qemu_name            qemu-user's name for the architecture (qemu-NAME)
#   debian_architecture  Debian's name for it, for the package
#   CMAKE_SYSTEM_PROCESSOR
# where a release ships a package for it (cmake/release_architectures.sh
# reads the line as it stands):
#   debian_release       ON
# and, where the program chooses its build by the processor it runs on:
#   qemu_cpus            pairs of a processor qemu emulates and the build
#                        the program must choose on it

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(qemu_program qemu-${qemu_name})
if(qemu_program)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu_program} -L /usr/${cross_triplet})
endif()
