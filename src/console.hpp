#pragma once

// The console as the dialogue sees it: formatted reads from standard input
// that share one pending buffer, and buffered writes to standard output that
// go out at every line break and before every read. What differs between
// platforms (the raw device calls, clearing the window) is behind
// console_sys.hpp.

#include <cstdint>
#include <string_view>

namespace console {

// Queues text; nothing reaches the device before the next flush.
void write(std::string_view text);
// Queues a number in plain decimal, with a minus sign when negative.
void write_number(std::int32_t value);
// Queues a line break and flushes, as a text-mode newline does.
void end_line();
// Hands the queued text to the device in one write. Output that can't be
// written ends the program with status 1: a lost transcript is no success.
void flush();

enum class read_status : std::uint8_t { ok, unreadable, end };

// Flushes, skips white space (line breaks too), then takes an optional sign
// and decimal digits. Whatever follows the digits stays pending. `end` means
// only white space was left; `unreadable` means no digit followed or the
// value is outside the 32-bit range, and `value` is untouched.
read_status read_number(std::int32_t& value);
// Flushes, skips white space and takes the next character. False at the end
// of input.
bool read_char(char& answer);
// Drops the pending input up to and including the next line break.
void skip_line();

// Clears the window so the next text starts at its top left corner; where
// standard output is no terminal, marks the clear with a form feed instead.
void clear_window();

} // namespace console
