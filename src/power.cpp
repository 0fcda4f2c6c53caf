#include "power.hpp"

std::int32_t power(std::int32_t base, std::int32_t exponent) {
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
    while (static_cast<std::int32_t>(countdown - 1U) > 0) {
        --countdown;
        result *= factor;
    }
    return static_cast<std::int32_t>(result);
}
