#pragma once

#include <cstdint>

// The multiplication loop itself, one wrapping multiplication per pass. It is
// inlined into every build of it, so that each build gets code for its own
// target and options: power.cpp builds it for speed, the benchmark builds it
// plainly to compare.
[[gnu::always_inline]] inline std::int32_t power_loop(std::int32_t base, std::int32_t exponent) {
    // Unsigned arithmetic wraps by definition; the one conversion back at the
    // end is modular since C++20.
    const auto factor = static_cast<std::uint32_t>(base);
    std::uint32_t result = factor;
    auto countdown = static_cast<std::uint32_t>(exponent);
    if (exponent == 0) {
        result = 1;
    }
    // The test is on the countdown less one, read as signed: for -2147483648
    // that wraps to 2147483647, which is why that exponent runs so long.
#if defined(__clang__) && defined(__wasm__)
    // WebAssembly's 128-bit vectors, run by three engines that compile them
    // differently. Eight accumulators: sixteen suit V8 but spill in
    // SpiderMonkey and JavaScriptCore (half as fast again), and six or twelve
    // are not vectorised. Not unrolled: the engines keep WebAssembly's order,
    // and clang's unrolled body puts each accumulator's two multiplications
    // side by side, the second waiting on the first, which the processor does
    // not fully hide (a sixth slower in all three engines, and as much slower
    // in native code in that order). Not unrolled, the eight accumulators'
    // multiplications follow one another, as native code orders them.
#pragma clang loop interleave_count(8) unroll(disable)
#elif defined(__clang__)
    // Clang's own share of the accumulator tuning that GCC gets from its
    // options (see CMakeLists.txt): eight vector accumulators, one for each
    // of the eight unrolled passes. GCC ignores the pragma.
#pragma clang loop interleave_count(8)
#endif
    while (static_cast<std::int32_t>(countdown - 1U) > 0) {
        --countdown;
        result *= factor;
    }
    return static_cast<std::int32_t>(result);
}
