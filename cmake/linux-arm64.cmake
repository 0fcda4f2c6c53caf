# Debian's arm64: 64-bit ARM (ARMv8-A).
set(cross_triplet aarch64-linux-gnu)
set(qemu_name aarch64)
set(debian_architecture arm64)
set(debian_release ON)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
