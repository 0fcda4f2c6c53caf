# Debian's i386: 32-bit x86 (i686).
set(cross_triplet i686-linux-gnu)
set(qemu_name i386)
set(debian_architecture i386)
set(debian_release ON)
set(CMAKE_SYSTEM_PROCESSOR i686)
# SSE but no SSE2 (the Pentium III); SSE2 and SSSE3 but no SSE4.1 (the
# first Atom); SSE4.1 but no SSE4.2 (the later Core 2); AVX but no AVX2,
# where AVX2 code is an illegal instruction; AVX2.
set(qemu_cpus pentium3 default n270 sse2 Penryn sse4.1 SandyBridge sse4.1 Haswell avx2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
