# Debian's armhf: 32-bit ARM, hard-float ABI (ARMv7-A with VFPv3-D16).
set(cross_triplet arm-linux-gnueabihf)
set(qemu_name arm)
set(debian_architecture armhf)
set(debian_release ON)
set(CMAKE_SYSTEM_PROCESSOR arm)
# ARMv7 with VFPv3-D16 and no NEON (the Cortex-R5F), and with NEON.
set(qemu_cpus cortex-r5f default cortex-a15 neon)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
