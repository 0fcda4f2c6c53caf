#pragma once

// The device calls that differ between platforms, used by the console layer
// alone. They know nothing of its buffers: what is queued, and when it goes
// out, is the console layer's decision.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console::sys {

// Reads what is available from standard input, at most `size` bytes, in the
// platform's text mode. Returns 0 at the end of input or on a read error.
std::size_t read_input(char* buffer, std::size_t size);
// Writes all of `text` to standard output in the platform's text mode.
// False when the device refused it.
bool write_output(std::string_view text);
// Best effort: standard error is the last place left to complain to.
void write_error(std::string_view text);

// How the window behind standard output is cleared, if there is one.
enum class window : std::uint8_t {
    // A pipe or a file: there is no window to clear.
    none,
    // A terminal: clear_sequence() is written in the output stream itself.
    in_band,
    // A console: clear_console() acts on it beside the output stream.
    out_of_band,
};
// What stands behind standard output; the console layer asks once a run.
window output_window();
// Cursor home, clear the screen, clear the scroll-back: an empty window with
// the next text on its first line, as cls leaves a console. Terminals take
// it in the stream; Windows consoles that process virtual-terminal sequences
// take it too, from clear_console().
inline constexpr std::string_view terminal_clear = "\x1b[H\x1b[2J\x1b[3J";

// The text that clears an in-band window; empty where there is none.
std::string_view clear_sequence();
// Clears an out-of-band window; does nothing where there is none.
void clear_console();

} // namespace console::sys
