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
    // differently. Measured on x86-64 (the worst case, Enter to result):
    // sixteen accumulators suit V8 best but SpiderMonkey worst (half as fast
    // again); eight, each unrolled eight times, keep V8 within a few per cent
    // and are the fastest in SpiderMonkey and JavaScriptCore, whose loops pay
    // more for each pass of their own. Six or twelve are not vectorised.
#pragma clang loop interleave_count(8) unroll_count(8)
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
