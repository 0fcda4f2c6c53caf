#pragma once

#include <cstdint>
#include <span>

// The base raised to the exponent by repeated multiplication, wrapped to
// 32 bits. An exponent of 0 gives 1, a negative one leaves the base, except
// -2147483648, whose countdown wraps and runs 2147483647 passes. Runs the
// widest build of the loop that this processor has.
std::int32_t power(std::int32_t base, std::int32_t exponent);

// One build of the same loop for one kind of processor.
struct power_build {
    const char* name;
    std::int32_t (*compute)(std::int32_t base, std::int32_t exponent);
    // Whether this processor can run it.
    bool runs_here;
};

// Every build in the program, the default one first and the widest last, so
// that each of them can be tested and timed, not only the one power() picks.
std::span<const power_build> power_builds();

// The build that power() runs: the widest in that list this processor has.
const power_build& power_chosen_build();
