// The power against an independent oracle, for every build the processor
// runs, and the build chosen where the suite names the one expected.

#include "power.hpp"
#include "power_builds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

struct power_case {
    std::int32_t base;
    std::int32_t exponent;
    std::int32_t result;
};

// Each row is a rule of the computation or a place where wrapping shows.
const auto cases = std::to_array<power_case>({
    {0, 0, 1},                   // 0^0 is 1, as any power 0
    {5, 0, 1},                   // exponent 0, whatever the base
    {int_min, 0, 1},             // even the most negative base
    {5, 1, 5},                   // exponent 1: the loop does not run
    {3, 4, 81},                  // the dialogue's own example
    {-2, 3, -8},                 // sign of an odd power
    {-3, 2, 9},                  // sign of an even power
    {2, -3, 2},                  // a negative exponent leaves the base
    {7, -1, 7},                  // the countdown's test fails at once
    {7, int_min + 1, 7},         // the most negative that does not wrap
    {0, -5, 0},                  // a base 0 is left too, not 1
    {2, 30, 1073741824},         // the largest power of 2 that fits
    {2, 31, int_min},            // wraps into the sign bit
    {2, 32, 0},                  // wraps out of 32 bits
    {2, 33, 0},                  // and stays there
    {10, 9, 1000000000},         // the largest power of 10 that fits
    {10, 10, 1410065408},        // 10^10 mod 2^32
    {3, 20, -808182895},         // 3486784401, read as signed
    {65535, 2, -131071},         // 4294836225, read as signed
    {65536, 2, 0},               // 2^32
    {int_max, 2, 1},             // (2^31 - 1)^2 = 2^62 - 2^32 + 1
    {int_min, 1, int_min},       // the extreme itself, no pass
    {int_min, 2, 0},             // 2^62 wraps to nothing
    {-1, int_max, -1},           // 2147483646 passes, odd power
    {int_max, int_max, int_max}, // odd^(2^31) is 1, so this is the base's inverse: itself
    {2, int_min, 0},             // the countdown wraps: 2147483647 passes, 2^2147483648
    {3, int_min, 1},             // odd^(2^31) mod 2^32 is 1
    {-7, int_min, 1},            // and so is a negative odd one's
    {0, int_min, 0},             // all those passes on 0
});

class power_table : public testing::TestWithParam<std::tuple<power_build, power_case>> {};

TEST_P(power_table, gives_the_wrapped_power) {
    const auto& [build, c] = GetParam();
    if (!build.runs_here) {
        GTEST_SKIP() << build.name << " does not run on this processor";
    }
    EXPECT_EQ(build.compute(c.base, c.exponent), c.result)
        << build.name << ": " << c.base << "^" << c.exponent;
}

INSTANTIATE_TEST_SUITE_P(rules, power_table,
                         // Every build of the loop, not only the one this processor would pick.
                         testing::Combine(testing::ValuesIn(power_builds()),
                                          testing::ValuesIn(cases)));

// The table above covers only the builds listed, so the list must hold them
// all: the default one, which runs anywhere, first and the widest last.
TEST(power, lists_every_build) {
    std::vector<std::string> names;
    for (const power_build& build : power_builds()) {
        names.emplace_back(build.name);
    }
#if defined(__GNUC__) && defined(__x86_64__)
    const std::vector<std::string> expected = {"default", "sse4.1", "avx2"};
#elif defined(__GNUC__) && defined(__i386__)
    const std::vector<std::string> expected = {"default", "sse2", "sse4.1", "avx2"};
#elif defined(QUORVELANTIMO_NEON_BUILD)
    const std::vector<std::string> expected = {"default", "neon"};
#elif defined(__EMSCRIPTEN__)
    const std::vector<std::string> expected = {"default", "blocks"};
#else
    const std::vector<std::string> expected = {"default"};
#endif
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(power_builds().front().runs_here);
}

// power() runs the widest build this processor has. Where the suite runs on
// an emulated older processor, QUORVELANTIMO_EXPECTED_BUILD names the build
// that processor must get, so that a choice made from the wrong features
// (or none) fails here rather than by an illegal instruction later.
TEST(power, runs_the_widest_build_this_processor_has) {
    const power_build& chosen = power_chosen_build();
    EXPECT_TRUE(chosen.runs_here) << chosen.name;
    const auto builds = power_builds();
    const auto later = std::find_if(builds.begin(), builds.end(), [&](const power_build& b) {
        return std::string_view(b.name) == chosen.name;
    });
    ASSERT_NE(later, builds.end());
    for (auto it = std::next(later); it != builds.end(); ++it) {
        EXPECT_FALSE(it->runs_here)
            << it->name << " runs here but " << chosen.name << " was chosen";
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread exists
    if (const char* expected = std::getenv("QUORVELANTIMO_EXPECTED_BUILD")) {
        EXPECT_STREQ(chosen.name, expected);
    }
}

// An oracle built another way: square and multiply, modulo 2^32.
std::int32_t oracle(std::int32_t base, std::int32_t exponent) {
    if (exponent == 0) {
        return 1;
    }
    std::uint64_t n = exponent == int_min ? 2147483648U : static_cast<std::uint64_t>(exponent);
    if (exponent < 0 && exponent != int_min) {
        n = 1;
    }
    std::uint64_t square = static_cast<std::uint32_t>(base);
    std::uint64_t result = 1;
    for (; n != 0; n >>= 1U) {
        if ((n & 1U) != 0) {
            result = (result * square) & 0xFFFFFFFFU;
        }
        square = (square * square) & 0xFFFFFFFFU;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
}

// Exponents long enough for a build to split its passes into parts, on
// either side of a power of two, where a part's end falls.
TEST(power, matches_square_and_multiply_for_long_exponents) {
    const std::vector<std::int32_t> exponents = {
        (1 << 16) - 1, 1 << 16,       (1 << 16) + 1, (1 << 16) + 2, (1 << 20) - 1, 1 << 20,
        (1 << 20) + 1, (1 << 20) + 2, (1 << 21) + 1, (1 << 21) + 7, (3 << 20) + 5};
    for (const power_build& build : power_builds()) {
        if (!build.runs_here) {
            continue;
        }
        for (const std::int32_t base : {3, -7, 65537, int_max}) {
            for (const std::int32_t exponent : exponents) {
                ASSERT_EQ(build.compute(base, exponent), oracle(base, exponent))
                    << build.name << ": " << base << "^" << exponent;
            }
        }
    }
}

TEST(power, matches_square_and_multiply) {
    const std::vector<std::int32_t> bases = {
        0,      1,      -1,    2,       -2,      3,           7,       -10,        255,
        -65536, 123457, 46341, 1 << 20, int_max, int_max - 1, int_min, int_min + 1};
    for (const power_build& build : power_builds()) {
        if (!build.runs_here) {
            continue;
        }
        // Short and odd exponents too, where the vector loop's tail is all
        // there is.
        for (const std::int32_t base : bases) {
            for (std::int32_t exponent = -70; exponent <= 200; ++exponent) {
                ASSERT_EQ(build.compute(base, exponent), oracle(base, exponent))
                    << build.name << ": " << base << "^" << exponent;
            }
        }
    }
}

} // namespace
