# Debian's mips64el: 64-bit little-endian MIPS (MIPS64r2).
set(cross_triplet mips64el-linux-gnuabi64)
set(qemu_name mips64el)
set(debian_architecture mips64el)
set(CMAKE_SYSTEM_PROCESSOR mips64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
