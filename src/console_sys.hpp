#pragma once

// The device calls that differ between platforms, used by the console layer
// alone.

#include <cstddef>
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
// Clears the window when standard output is a terminal or console and
// returns true; returns false, having done nothing, when it is redirected.
bool clear_terminal();

} // namespace console::sys
