#pragma once

// The device calls that differ between platforms, used by the console layer
// alone. They know nothing of its buffers: what is queued, and when it goes
// out, is the console layer's decision.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console::sys {

// The most that one read or write asks of the device. Every platform's
// call counts in an int or wider, so a size never needs checking there.
inline constexpr std::size_t max_transfer = std::size_t{1} << 16U;

// Reads what is available from standard input, at most `size` bytes (no
// more than max_transfer), in the platform's text mode, waiting while there
// is nothing yet, even where the descriptor is non-blocking. Returns 0 at
// the end of input or on a read error: an input that fails has nothing more
// to give, and waiting on it would never end, so it is taken as ended.
std::size_t read_input(char* buffer, std::size_t size);

enum class stream : std::uint8_t { output, error };
// One device write of `text` (no more than max_transfer bytes) to standard
// output or error, in the platform's text mode: how many bytes it took,
// which may be fewer or none, or -1 with errno set when it failed. Whether
// to go on is the console layer's decision. The device call and nothing
// more, so that it returns straight into the console layer's loop: after
// a system call the processor may have lost its predictions of where each
// function returns (a kernel's mitigation), and every level between the
// call and the loop cost a scripted run of 900,000 writes 3 to 4 %.
std::ptrdiff_t write_some(stream to, std::string_view text);

// After a write_some that failed with errno set: true once the device,
// which had no room yet (a non-blocking descriptor), can take bytes again,
// waited for as a blocking one would wait, so that the write is made again;
// false where the write failed, errno saying why.
bool output_ready(stream to);

// How the window behind standard output is cleared, if there is one.
enum class window : std::uint8_t {
    // A pipe or a file: there is no window to clear.
    none,
    // A terminal: terminal_clear is written in the output stream itself.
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

// Whether the platform has out-of-band windows: Windows' consoles. Only
// there is clear_console() defined, and only there is it called.
#ifdef _WIN32
inline constexpr bool has_consoles = true;
#else
inline constexpr bool has_consoles = false;
#endif
// Clears the console behind standard output.
void clear_console();

} // namespace console::sys
