# Cross build for another Linux architecture Debian builds for, with
# Debian's own cross toolchain, tested under qemu's user-mode emulation on
# the toolchain's own C library, from /usr/TRIPLET. Included by
# cmake/linux-ARCH.cmake, which names:
#   cross_triplet        the toolchain's triplet (aarch64-linux-gnu, ...)
#   qemu_name            qemu-user's name for the architecture (qemu-NAME)
#   debian_architecture  Debian's name for it, for the package
#   CMAKE_SYSTEM_PROCESSOR
# where a release ships a package for it (cmake/release_architectures.sh
# reads the line as it stands; the release's test runs the package on
# Debian's libc6 for the architecture, which deps.sh release installs, and
# which must be installable at the machine's own libc6 version):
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

# The loader from the toolchain (-L), and every library from there too: the
# loader searches LD_LIBRARY_PATH before its cache and its own folders, and
# those are the machine's, which qemu's -L falls back to where the
# toolchain has no such file. A machine with Debian's libc6 for the
# architecture installed (libc6:ppc64el ...) would otherwise give the
# toolchain's loader a C library of another build ("stack smashing
# detected" where the two differ).
find_program(qemu_program qemu-${qemu_name})
if(qemu_program)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu_program} -L /usr/${cross_triplet}
                                      -E LD_LIBRARY_PATH=/usr/${cross_triplet}/lib)
endif()
