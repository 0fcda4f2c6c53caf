// The program's loop built plainly at -O2: the benchmarks' yardstick.

#include "plain_loop.hpp"

#include "power_loop.hpp"

std::int32_t power_plain_o2(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}
