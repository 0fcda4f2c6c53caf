// The device calls in the browser and under Node: the host that loaded the
// program reads, shows and clears.

#include "console_sys.hpp"

#include <emscripten.h>

// In the browser the device is the host that loaded the program: the page's
// terminal, or the test suite's harness under Node. It gives the module
// three functions:
//   hostRead(size, deliver)  calls deliver(bytes) with at most `size` bytes
//                            of input, an empty array at the end: at once if
//                            they are there, else once the user ends a line,
//                            as a terminal's line discipline does. A host
//                            that never calls it has ended the program.
//   hostWrite(bytes)         shows or passes on the bytes; returns how many
//                            it took
//   hostError(bytes)         the same for what would go to standard error
// A read suspends the program until deliver is called (Asyncify), so the
// page stays alive while it waits.

// NOLINTBEGIN: JavaScript bodies, which the C++ tools can't read
// clang-format off
EM_JS(int, host_read, (char* buffer, int size), {
    return Asyncify.handleSleep((wakeUp) => {
        let suspended = false;
        Module["hostRead"](size, (bytes) => {
            HEAPU8.set(bytes, buffer);
            if (!suspended) {
                wakeUp(bytes.length);
                return;
            }
            // Resumed from the host's own event, the program may end on this
            // stack: the runtime ends it by throwing its ExitStatus, after it
            // has told the host. That is the regular end, and it stops here
            // rather than reaching the host as an error.
            try {
                wakeUp(bytes.length);
            } catch (end) {
                if (!(end instanceof ExitStatus)) {
                    throw end;
                }
            }
        });
        suspended = true;
    });
});

EM_JS(int, host_write, (const char* text, int size),
      { return Module["hostWrite"](HEAPU8.slice(text, text + size)); });

EM_JS(void, host_error, (const char* text, int size),
      { Module["hostError"](HEAPU8.slice(text, text + size)); });
// clang-format on
// NOLINTEND

namespace console::sys {

std::size_t read_input(char* buffer, std::size_t size) {
    const int got = host_read(buffer, static_cast<int>(size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::ptrdiff_t write_some(stream to, std::string_view text) {
    const int size = static_cast<int>(text.size());
    if (to == stream::error) {
        host_error(text.data(), size);
        return size;
    }
    // A host has no errno to set: one that refuses takes nothing.
    const int written = host_write(text.data(), size);
    return written > 0 ? written : 0;
}

// No write fails here: a refusal is a write that took nothing.
bool output_ready(stream /*to*/) { return false; }

// The page's terminal is cleared, scroll-back and all, by what is written
// to it.
window output_window() { return window::in_band; }

} // namespace console::sys
