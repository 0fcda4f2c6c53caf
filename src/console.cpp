// The console the dialogue sees: formatted reads over one input buffer, and
// buffered writes that every platform hands to its device through one loop.

#include "console.hpp"

#include "console_sys.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace console {
namespace {

// Every line the dialogue writes is far shorter than this, so a flush is one
// write of whole lines.
constexpr std::size_t buffer_size = 4096;
static_assert(buffer_size <= sys::max_transfer, "a buffer is one device call");

std::array<char, buffer_size> out_buffer{};
std::size_t out_length = 0;

std::array<char, buffer_size> in_buffer{};
std::size_t in_position = 0;
std::size_t in_length = 0;
// Once the device reports the end, it is not asked again: a terminal would
// otherwise let a second Ctrl-D revive a dialogue that has already decided.
bool in_ended = false;

// What stands behind standard output, known from the first clear on.
std::optional<sys::window> window_kind;

constexpr int end_of_input = -1;

// The white space of the C locale, which formatted reads skip.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The next pending byte as 0..255, or end_of_input.
int peek() {
    if (in_position == in_length) {
        if (in_ended) {
            return end_of_input;
        }
        in_position = 0;
        in_length = sys::read_input(in_buffer.data(), in_buffer.size());
        if (in_length == 0) {
            in_ended = true;
            return end_of_input;
        }
    }
    return static_cast<unsigned char>(in_buffer[in_position]);
}

void advance() { ++in_position; }

// Every byte of `text`, through as many device writes as it takes. False,
// with errno set, when the device refuses. Inlined, so that the device call
// returns into this loop and the loop into the dialogue (see write_some).
[[gnu::always_inline]] inline bool write_all(sys::stream to, std::string_view text) {
    while (!text.empty()) {
        const std::size_t chunk = text.size() < sys::max_transfer ? text.size() : sys::max_transfer;
        const std::ptrdiff_t written = sys::write_some(to, text.substr(0, chunk));
        if (written < 0) {
            if (errno == EINTR || sys::output_ready(to)) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            // No progress and no error: retrying could spin for ever.
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Best effort: standard error is the last place left to complain to.
void write_error(std::string_view text) { static_cast<void>(write_all(sys::stream::error, text)); }

[[noreturn]] void fail_output() {
    const int error = errno;
    write_error("quorvelantimo: keluaran tidak dapat ditulis: ");
    write_error(std::strerror(error)); // NOLINT(concurrency-mt-unsafe): one thread
    write_error("\n");
    std::exit(EXIT_FAILURE); // NOLINT(concurrency-mt-unsafe): one thread
}

void emit(std::string_view text) {
    if (!write_all(sys::stream::output, text)) {
        fail_output();
    }
}

void skip_space() {
    while (is_space(peek())) {
        advance();
    }
}

} // namespace

void write(std::string_view text) {
    if (text.size() > out_buffer.size() - out_length) {
        flush();
        if (text.size() > out_buffer.size()) {
            emit(text);
            return;
        }
    }
    std::memcpy(out_buffer.data() + out_length, text.data(), text.size());
    out_length += text.size();
}

void write_number(std::int32_t value) {
    // Eleven characters hold -2147483648.
    std::array<char, 11> digits{};
    const auto converted = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    write(std::string_view(digits.data(), static_cast<std::size_t>(converted.ptr - digits.data())));
}

void end_line() {
    write("\n");
    flush();
}

void flush() {
    if (out_length == 0) {
        return;
    }
    const std::string_view pending(out_buffer.data(), out_length);
    out_length = 0;
    emit(pending);
}

read_status read_number(std::int32_t& value) {
    flush();
    skip_space();
    int c = peek();
    if (c == end_of_input) {
        return read_status::end;
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        advance();
        c = peek();
    }
    if (!is_digit(c)) {
        return read_status::unreadable;
    }
    // The magnitude of -2147483648 is one more than the largest positive
    // value, so the limit depends on the sign.
    const std::uint32_t limit = negative ? 2147483648U : 2147483647U;
    std::uint32_t magnitude = 0;
    bool too_large = false;
    // All the digits are taken even past the limit, as a formatted read does,
    // so that none of them is left to pose as the next number.
    do {
        const auto digit = static_cast<std::uint32_t>(c - '0');
        if (magnitude > (limit - digit) / 10U) {
            too_large = true;
        } else {
            magnitude = magnitude * 10U + digit;
        }
        advance();
        c = peek();
    } while (is_digit(c));
    if (too_large) {
        return read_status::unreadable;
    }
    value = static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
    return read_status::ok;
}

bool read_char(char& answer) {
    flush();
    skip_space();
    const int c = peek();
    if (c == end_of_input) {
        return false;
    }
    advance();
    answer = static_cast<char>(c);
    return true;
}

void skip_line() {
    for (int c = peek(); c != end_of_input; c = peek()) {
        advance();
        if (c == '\n') {
            return;
        }
    }
}

void clear_window() {
    // Asked once: standard output does not change what it is during a run.
    if (!window_kind) {
        window_kind = sys::output_window();
    }
    switch (*window_kind) {
    case sys::window::none:
        // What cls writes when its output is redirected.
        write("\f");
        break;
    case sys::window::in_band:
        // Part of the stream: it rides with the next title, in one write.
        write(sys::terminal_clear);
        break;
    case sys::window::out_of_band:
        // What is queued belongs before the clear, and the device call does
        // not pass through the queue.
        flush();
        if constexpr (sys::has_consoles) {
            sys::clear_console();
        }
        break;
    }
}

} // namespace console
