#include "power.hpp"

#include "power_loop.hpp"

#include <array>

// This file is compiled with its own optimisation options (see
// CMakeLists.txt): wrapping multiplication is associative and commutative, so
// the compiler may spread the passes over vector lanes and several
// accumulators and multiply them together at the end. Every pass's
// multiplication is still done.

// Dispatch on the processor at run time where GCC offers it. Not on 32-bit
// Windows: there the stack is only 4-byte aligned, and GCC spills 32-byte
// AVX registers to it unaligned.
#if defined(__GNUC__) && defined(__x86_64__)
#define QUORVELANTIMO_AVX2_BUILD 1 // NOLINT(cppcoreguidelines-macro-usage): tested by #if
#endif

namespace {

std::int32_t power_default(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

#ifdef QUORVELANTIMO_AVX2_BUILD
[[gnu::target("avx2")]] std::int32_t power_avx2(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

bool has_avx2() noexcept {
    __builtin_cpu_init();
    // An int in GCC, a bool in clang.
    return static_cast<bool>(__builtin_cpu_supports("avx2"));
}
#endif

const std::array builds{
    power_build{"default", power_default, true},
#ifdef QUORVELANTIMO_AVX2_BUILD
    power_build{"avx2", power_avx2, has_avx2()},
#endif
};

auto widest_build() noexcept {
    auto chosen = power_default;
    for (const power_build& build : builds) {
        if (build.runs_here) {
            chosen = build.compute;
        }
    }
    return chosen;
}

// Chosen once, before main: the processor does not change during a run.
const auto chosen_build = widest_build();

} // namespace

std::int32_t power(std::int32_t base, std::int32_t exponent) {
    return chosen_build(base, exponent);
}

std::span<const power_build> power_builds() { return builds; }
