# Debian's riscv64: 64-bit RISC-V (RV64GC).
set(cross_triplet riscv64-linux-gnu)
set(qemu_name riscv64)
set(debian_architecture riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
