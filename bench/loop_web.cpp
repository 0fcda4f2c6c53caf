// The page's loop alone, as the page builds it, in a WebAssembly module of
// its own with nothing else: bench/web_loop.mjs times it in each browser
// engine, so that the engine's share of the page's time shows apart from
// the page's own.

#include "power_loop.hpp"

#include <cstdint>

// The base to the power `exponent`, by exponent - 1 passes: the page's block.
extern "C" std::uint32_t loop_block(std::int32_t base, std::int32_t exponent) {
    return static_cast<std::uint32_t>(power_loop(base, exponent));
}
