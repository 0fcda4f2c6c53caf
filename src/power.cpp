// The power, in every build of the loop this platform has, and the choice
// among them on the processor the program runs on.

#include "power.hpp"

#include "power_loop.hpp"

#include <array>

// This file is compiled with its own optimisation options (see
// CMakeLists.txt): wrapping multiplication is associative and commutative, so
// the compiler may spread the passes over vector lanes and several
// accumulators and multiply them together at the end. Every pass's
// multiplication is still done.

// Builds for wider processors, chosen at run time, where GCC offers it. On
// 32-bit Windows the incoming stack is only 4-byte aligned; this file is
// built knowing it, so GCC realigns the stack in the prologue of any build
// that keeps a vector register there, and a test reads the object to make
// sure of it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUORVELANTIMO_X86_BUILDS 1 // NOLINT(cppcoreguidelines-macro-usage): tested by #if
#endif

// Debian's armhf baseline (ARMv7 with VFPv3-D16) has no NEON, though nearly
// every board it runs on does: a NEON build, chosen from what the kernel
// reports. Only with the hard-float ABI, whose VFP registers NEON shares;
// armel's soft-float code has none to give.
#if defined(__GNUC__) && !defined(__clang__) && defined(__arm__) && defined(__ARM_PCS_VFP) &&      \
    !defined(__ARM_NEON)
#define QUORVELANTIMO_NEON_BUILD 1 // NOLINT(cppcoreguidelines-macro-usage): tested by #if
#include <sys/auxv.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cmath>
#endif

namespace {

std::int32_t power_default(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

#ifdef QUORVELANTIMO_X86_BUILDS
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
#endif

#ifdef QUORVELANTIMO_NEON_BUILD
[[gnu::target("fpu=neon")]] std::int32_t power_neon(std::int32_t base, std::int32_t exponent) {
    return power_loop(base, exponent);
}

// Asked once before main, before the list of builds below.
const bool neon = (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
#endif

#ifdef __EMSCRIPTEN__
// V8 runs a WebAssembly function in its baseline tier until its optimising
// tier has compiled it, and a call that has begun stays in the tier it began
// in: one call of two thousand million passes would never leave the
// baseline. So the passes go in blocks, each block a call of its own, and
// after the first few blocks the rest run optimised.
constexpr std::uint32_t block_passes = 1U << 20U;

// The base to the power `passes`: passes - 1 passes of the loop, and the
// caller's multiplication by it is the block's last pass.
[[gnu::noinline]] std::uint32_t power_block(std::int32_t base, std::uint32_t passes) {
    return static_cast<std::uint32_t>(power_loop(base, static_cast<std::int32_t>(passes)));
}

// The optimising tier takes up a function only after it has run for a
// while in the baseline tier. Warmed up before main, as the page opens, the
// block is optimised by the time the first long calculation needs it. The
// base comes from the clock, and the result is kept, so that the compiler
// can neither work it out nor drop it.
std::uint32_t warm_up() {
    // Milliseconds since the page opened, kept well inside the range of an
    // int32_t whatever the clock says, so that the conversion is defined.
    const auto base = static_cast<std::int32_t>(std::fmod(emscripten_get_now(), 65536.0)) | 1;
    std::uint32_t result = 1;
    for (int i = 0; i < 16; ++i) {
        result *= power_block(base, 1U << 16U);
    }
    return result;
}

[[gnu::used]] std::uint32_t warmed_up = warm_up();

// The page must keep drawing, and hear Ctrl-C, while the worst case runs:
// about sixty times a second the calculation suspends (Asyncify) and the
// host's hostTurn(resume) gives the browser a turn, then calls resume. A host
// that never calls it has ended the program, as Ctrl-C does.
// NOLINTBEGIN: a JavaScript body, which the C++ tools can't read
// clang-format off
EM_JS(void, host_turn, (), {
    // Without a host, as the unit tests run, there is nothing to draw.
    if (!Module["hostTurn"]) {
        return;
    }
    Asyncify.handleSleep((wakeUp) => {
        let suspended = false;
        Module["hostTurn"](() => {
            if (!suspended) {
                wakeUp();
                return;
            }
            // The program may end on this stack, when its next read finds a
            // no typed ahead: see host_read in console_web.cpp.
            try {
                wakeUp();
            } catch (end) {
                if (!(end instanceof ExitStatus)) {
                    throw end;
                }
            }
        });
        suspended = true;
    });
});
// clang-format on
// NOLINTEND

constexpr double turn_ms = 12.0;

std::int32_t power_blocks(std::int32_t base, std::int32_t exponent) {
    // As many passes as the loop makes: the countdown less one, if that is
    // positive read as signed; 2147483647 for the exponent that wraps.
    const std::uint32_t passes = static_cast<std::uint32_t>(exponent) - 1U;
    if (static_cast<std::int32_t>(passes) <= static_cast<std::int32_t>(block_passes)) {
        return power_loop(base, exponent);
    }
    auto result = static_cast<std::uint32_t>(base);
    double last_turn = emscripten_get_now();
    for (std::uint32_t left = passes; left != 0;) {
        const std::uint32_t block = left < block_passes ? left : block_passes;
        result *= power_block(base, block);
        left -= block;
        if (emscripten_get_now() - last_turn >= turn_ms) {
            host_turn();
            last_turn = emscripten_get_now();
        }
    }
    return static_cast<std::int32_t>(result);
}
#endif

const std::array builds{
    power_build{"default", power_default, true}, // the architecture's baseline
#ifdef QUORVELANTIMO_X86_BUILDS
#ifdef __i386__
    power_build{"sse2", power_sse2, cpu.sse2}, // pmuludq, two lanes at a time
#endif
    power_build{"sse4.1", power_sse41, cpu.sse41}, // pmulld, four lanes
    power_build{"avx2", power_avx2, cpu.avx2},     // vpmulld, eight lanes
#endif
#ifdef QUORVELANTIMO_NEON_BUILD
    power_build{"neon", power_neon, neon}, // vmul.i32, four lanes
#endif
#ifdef __EMSCRIPTEN__
    power_build{"blocks", power_blocks, true}, // i32x4.mul, in calls V8 optimises
#endif
};

const power_build& widest_build() noexcept {
    const power_build* chosen = builds.data();
    for (const power_build& build : builds) {
        if (build.runs_here) {
            chosen = &build;
        }
    }
    return *chosen;
}

// Chosen once, before main: the processor does not change during a run.
const power_build& chosen_build = widest_build();

} // namespace

std::int32_t power(std::int32_t base, std::int32_t exponent) {
    return chosen_build.compute(base, exponent);
}

std::span<const power_build> power_builds() { return builds; }

const power_build& power_chosen_build() { return chosen_build; }
