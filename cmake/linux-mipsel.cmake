# Debian's mipsel: 32-bit little-endian MIPS (MIPS32r2).
set(cross_triplet mipsel-linux-gnu)
set(qemu_name mipsel)
set(debian_architecture mipsel)
set(CMAKE_SYSTEM_PROCESSOR mips)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
