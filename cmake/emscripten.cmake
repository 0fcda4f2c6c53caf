# The web build: Debian's emscripten, through its own platform file, to
# WebAssembly with SIMD, run by the page's terminal or, in the suite, by
# Node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
