# Debian's ppc64el: 64-bit little-endian POWER (POWER8).
set(cross_triplet powerpc64le-linux-gnu)
set(qemu_name ppc64le)
set(debian_architecture ppc64el)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
