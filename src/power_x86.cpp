// The x86 builds of the loop, for the vector units of wider processors,
// each run only where the processor has it.

#include "power_builds.hpp"
#include "power_loop.hpp"

#include <array>

namespace {

// The 64-bit baseline is SSE2 already; the 32-bit one, the Pentium Pro, has
// no SSE at all.
#ifdef __i386__
[[gnu::target("sse2")]] std::int32_t power_sse2(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}
#endif

// The first with a 32-bit vector multiplication (pmulld): SSE2 has to build
// one from two 64-bit ones and shuffles, and gains little over scalar code.
[[gnu::target("sse4.1")]] std::int32_t power_sse41(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

[[gnu::target("avx2")]] std::int32_t power_avx2(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

// What this processor has, asked once before main and before the list of
// builds below, which is initialised after it.
struct cpu_features {
    bool sse2;
    bool sse41;
    bool avx2;
};

cpu_features read_cpu() noexcept {
    __builtin_cpu_init();
    // Each answer is an int in GCC, a bool in clang.
    return {static_cast<bool>(__builtin_cpu_supports("sse2")),
            static_cast<bool>(__builtin_cpu_supports("sse4.1")),
            static_cast<bool>(__builtin_cpu_supports("avx2"))};
}

const cpu_features cpu = read_cpu();

const std::array builds{
    default_build, // the architecture's baseline
#ifdef __i386__
    power_build{"sse2", power_sse2, cpu.sse2}, // pmuludq, two lanes at a time
#endif
    power_build{"sse4.1", power_sse41, cpu.sse41}, // pmulld, four lanes
    power_build{"avx2", power_avx2, cpu.avx2},     // vpmulld, eight lanes
};

} // namespace

std::span<const power_build> power_builds() { return builds; }
