// The power, by the widest build of the loop this processor runs, chosen
// once; and the baseline build, which every platform's list starts with.

#include "power.hpp"

#include "power_builds.hpp"
#include "power_loop.hpp"

// This file and the platform's builds are compiled with their own
// optimisation options (see CMakeLists.txt): wrapping multiplication is
// associative and commutative, so the compiler may spread the passes over
// vector lanes and several accumulators and multiply them together at the
// end. Every pass's multiplication is still done.

std::int32_t power_default(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

namespace {

const power_build& widest_build() noexcept {
    const auto builds = power_builds();
    const power_build* chosen = builds.data();
    for (const power_build& build : builds) {
        if (build.runs_here) {
            chosen = &build;
        }
    }
    return *chosen;
}

// Chosen at the first calculation, once the platform's file has asked the
// processor what it has (before main): the processor does not change during
// a run. A plain pointer rather than a local static, whose thread-safe guard
// would bring in the C++ runtime for a program of one thread.
const power_build* chosen_build = nullptr;

} // namespace

const power_build& power_chosen_build() {
    if (chosen_build == nullptr) {
        chosen_build = &widest_build();
    }
    return *chosen_build;
}

std::int32_t power(std::int32_t base, std::int32_t exponent) {
    return power_chosen_build().compute(base, exponent);
}
