// The device calls on Windows: the C runtime's descriptors in text mode, and
// the console cleared through its own calls.

#include "console_sys.hpp"

#include <io.h>
#include <windows.h>

// The C runtime's descriptors 0, 1 and 2 start in text mode, so _read turns
// CR LF into a line break and _write turns a line break into CR LF, as the
// platform's console programs do.

namespace console::sys {
namespace {

constexpr int stdin_fd = 0;
constexpr int stdout_fd = 1;
constexpr int stderr_fd = 2;

} // namespace

std::size_t read_input(char* buffer, std::size_t size) {
    const int got = ::_read(stdin_fd, buffer, static_cast<unsigned int>(size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// _write sets errno where it fails.
std::ptrdiff_t write_some(stream to, std::string_view text) {
    return ::_write(to == stream::output ? stdout_fd : stderr_fd, text.data(),
                    static_cast<unsigned int>(text.size()));
}

// The C runtime's descriptors block: a failed write is a failure.
bool output_ready(stream /*to*/) { return false; }

namespace {

// Fails on a pipe or a file, which is how a redirected output is told.
bool console_info(HANDLE out, CONSOLE_SCREEN_BUFFER_INFO& info) {
    return out != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(out, &info) != 0;
}

} // namespace

window output_window() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    return console_info(::GetStdHandle(STD_OUTPUT_HANDLE), info) ? window::out_of_band
                                                                 : window::none;
}

namespace {

// Where the console processes virtual-terminal sequences (Windows 10 and
// later, Windows Terminal, wine), the terminal's own clear empties its
// scroll-back too: filling the buffer would blank only the window, since a
// terminal's console buffer is as tall as the window and what scrolled off
// lives in the terminal. The console's mode is put back as it was.
bool clear_by_sequence(HANDLE out) {
    DWORD mode = 0;
    if (::GetConsoleMode(out, &mode) == 0 ||
        ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        return false;
    }
    std::string_view rest = terminal_clear;
    bool written = true;
    while (!rest.empty() && written) {
        DWORD done = 0;
        written = ::WriteConsoleA(out, rest.data(), static_cast<DWORD>(rest.size()), &done,
                                  nullptr) != 0 &&
                  done > 0;
        rest.remove_prefix(written ? done : 0);
    }
    ::SetConsoleMode(out, mode);
    return written;
}

// The classic console, whose buffer holds its own scroll-back: blank all of
// it in its current colours and put the cursor at the top left, as cls does.
void clear_by_fill(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD origin{0, 0};
    DWORD done = 0;
    ::FillConsoleOutputCharacterA(out, ' ', cells, origin, &done);
    ::FillConsoleOutputAttribute(out, info.wAttributes, cells, origin, &done);
    ::SetConsoleCursorPosition(out, origin);
}

} // namespace

void clear_console() {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console_info(out, info)) {
        return;
    }
    if (!clear_by_sequence(out)) {
        clear_by_fill(out, info);
    }
}

} // namespace console::sys
