# Debian's i386: 32-bit x86 (i686).
set(cross_triplet i686-linux-gnu)
set(qemu_name i386)
set(debian_architecture i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
