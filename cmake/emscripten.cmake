# The web build: Debian's emscripten, through its own platform file, to
# WebAssembly with SIMD, run by the page's terminal or, in the suite, by
# Node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Debian's emscripten runs its optimiser under Node with acorn from Debian's
# own Node modules, which Node finds only through NODE_PATH: given at every
# link, so that a plain `cmake --build build/web` links as the workflow does.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
