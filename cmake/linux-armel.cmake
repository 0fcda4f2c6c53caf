# Debian's armel: 32-bit ARM, soft-float ABI (ARMv5TE).
set(cross_triplet arm-linux-gnueabi)
set(qemu_name arm)
set(debian_architecture armel)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
