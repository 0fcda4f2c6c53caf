#pragma once

#include <cstdint>

// The program's multiplication loop built the plain way, at -O2 and for the
// baseline processor: the yardstick for the program's own builds.
std::int32_t power_plain_o2(std::int32_t base, std::int32_t exponent);
