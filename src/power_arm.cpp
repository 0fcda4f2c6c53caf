// The 32-bit ARM builds of the loop: with the hard-float ABI, a NEON build
// beside the baseline, run where the kernel reports NEON.

#include "power_builds.hpp"
#include "power_loop.hpp"

#include <array>

#ifdef QUORVELANTIMO_NEON_BUILD
#include <sys/auxv.h>
#endif

namespace {

#ifdef QUORVELANTIMO_NEON_BUILD
[[gnu::target("fpu=neon")]] std::int32_t power_neon(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

// Asked once before main, before the list of builds below.
const bool neon = (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
#endif

const std::array builds{
    default_build, // the architecture's baseline
#ifdef QUORVELANTIMO_NEON_BUILD
    power_build{"neon", power_neon, neon}, // vmul.i32, four lanes
#endif
};

} // namespace

std::span<const power_build> power_builds() { return builds; }
