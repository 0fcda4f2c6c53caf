// The builds of the loop where the baseline is all there is: it already has
// the architecture's vectors (arm64, ppc64el), or nothing wider is common
// enough to be worth a build tested only under emulation.

#include "power_builds.hpp"

#include <array>

namespace {

const std::array builds{default_build};

} // namespace

std::span<const power_build> power_builds() { return builds; }
