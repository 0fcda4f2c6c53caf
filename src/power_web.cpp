// The loop in the browser: blocks that the engine's optimising tier takes
// up, warmed up as the page opens, with a turn for the host's event loop
// every so often. The page runs the program in a worker, so a long
// calculation holds up neither its drawing nor its keys; where the page may
// start no worker, it runs the program itself, and the turns are its own.

#include "power_builds.hpp"
#include "power_loop.hpp"

#include <emscripten.h>

#include <array>
#include <cmath>

namespace {

// V8 runs a WebAssembly function in its baseline tier until its optimising
// tier has compiled it, and a call that has begun stays in the tier it began
// in: one call of two thousand million passes would never leave the
// baseline. So the passes go in blocks, each block a call of its own, and
// after the first few blocks the rest run optimised.
constexpr std::uint32_t block_passes = 1U << 20U;

// Ctrl-C ends the page's worker with terminate(), and Chromium carries that
// out at once only for a worker that gets back to its event loop: one in the
// middle of a long task (forty worst cases pasted run as one) it ends two
// seconds later, a core busy meanwhile. So a block that ends 20 ms or more
// after the last turn gives the host a turn: the calculation suspends
// through Asyncify, as a read does, and the host resumes it from a task of
// its own. By the clock, not by a count of blocks, so that Ctrl-C takes
// effect as soon on a slow phone as on a desktop, with as few turns as
// that allows: a turn costs WebKit up to a millisecond (one every 2^26
// passes, 31 in the worst case, cost it a sixth to a quarter of its time;
// four or five, nothing measurable). A host may say itself when a turn is
// due (hostTurnDue(ms since the last)): where the page runs the program
// itself, it draws only in the turns, and asks for one a little before each
// frame is due (see page_runner.js).
constexpr double turn_interval_ms = 20.0;
// The least a paced host lets the calculation run between two turns.
constexpr double paced_run_ms = 4.0;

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

// The host's turn: the calculation suspends (Asyncify), as a read does, and
// the host's hostTurn(resume) calls resume from a task of its own: the
// worker's host at once, the page, where it runs the program itself, once
// it has drawn. A host that never calls it has ended the program, as Ctrl-C
// does. Under Node's test runner there is no hostTurn, and the calculation
// goes on at once.
// NOLINTBEGIN: a JavaScript body, which the C++ tools can't read
// clang-format off
EM_JS(void, host_turn, (), {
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
            // The program may end on this stack, when a read after the turn
            // finds the end of the input: see host_read in console_web.cpp.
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

// Whether the host says itself when a turn is due, and whether one is, `since`
// ms after the last.
EM_JS(int, host_paces_turns, (), { return Module["hostTurnDue"] ? 1 : 0; });
EM_JS(int, host_turn_due, (double since), { return Module["hostTurnDue"](since) ? 1 : 0; });
// clang-format on
// NOLINTEND

std::int32_t power_blocks(std::int32_t base, std::int32_t exponent) {
    // As many passes as the loop makes: the countdown less one, if that is
    // positive read as signed; 2147483647 for the exponent that wraps.
    const std::uint32_t passes = static_cast<std::uint32_t>(exponent) - 1U;
    if (static_cast<std::int32_t>(passes) <= static_cast<std::int32_t>(block_passes)) {
        return power_loop(base, exponent);
    }
    const bool paced = host_paces_turns() != 0;
    auto result = static_cast<std::uint32_t>(base);
    double last_turn = emscripten_get_now();
    for (std::uint32_t left = passes; left != 0;) {
        const std::uint32_t block = left < block_passes ? left : block_passes;
        result *= power_block(base, block);
        left -= block;
        if (left == 0) {
            break;
        }
        // A host that paces the turns is asked only after a few ms, each
        // question a call out of the loop.
        const double since = emscripten_get_now() - last_turn;
        if (paced ? since >= paced_run_ms && host_turn_due(since) != 0
                  : since >= turn_interval_ms) {
            host_turn();
            last_turn = emscripten_get_now();
        }
    }
    return static_cast<std::int32_t>(result);
}

const std::array builds{
    default_build,                             // i32x4.mul in one call
    power_build{"blocks", power_blocks, true}, // the same, in calls V8 optimises
};

} // namespace

std::span<const power_build> power_builds() { return builds; }
