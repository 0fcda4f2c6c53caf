#pragma once

// Between the power's shared part (power.cpp) and the builds of one
// platform, in the file CMakeLists.txt picks for it: power_x86.cpp,
// power_arm.cpp, power_web.cpp or power_plain.cpp. Each of those defines
// power_builds(), its list starting with default_build.

#include "power.hpp"

#include <cstdint>

// The loop as the architecture's baseline compiles it, which runs anywhere.
std::int32_t power_default(std::int32_t base, std::int32_t exponent);

inline constexpr power_build default_build{"default", power_default, true};

// Debian's armhf baseline (ARMv7 with VFPv3-D16) has no NEON, though nearly
// every board it runs on does: a NEON build, chosen from what the kernel
// reports. Only with the hard-float ABI, whose VFP registers NEON shares;
// armel's soft-float code has none to give. Named here for the power test.
#if defined(__GNUC__) && !defined(__clang__) && defined(__arm__) && defined(__ARM_PCS_VFP) &&      \
    !defined(__ARM_NEON)
#define QUORVELANTIMO_NEON_BUILD 1 // NOLINT(cppcoreguidelines-macro-usage): tested by #if
#endif
