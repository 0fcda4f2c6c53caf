# Debian's s390x: 64-bit IBM Z, big-endian (z196).
set(cross_triplet s390x-linux-gnu)
set(qemu_name s390x)
set(debian_architecture s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
