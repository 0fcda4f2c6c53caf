// The clear on three consoles wine's own console never is, run for real on
// it and read back: one that refuses virtual-terminal sequences, as Windows
// before 10 does, whose buffer is made taller than its window first and read
// back cell by cell; one that takes a few bytes of each write only; and one
// that takes the sequences' mode but none of the bytes written.
//   console_win32_test classic|short_writes|empty_writes REPORT
// Exits 0 if the clear did what it must on that console: the whole buffer
// blank in its own colours with the cursor at the top left, filled at once
// where the sequence can't be written; the whole sequence written, piece by
// piece. Otherwise 1, with what was found in the file REPORT (the console
// itself is the one under test, so nothing is reported on it); 2 when the
// arguments are wrong.

#include "console_sys.hpp"

#include <windows.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The seams, made at link time (see CMakeLists.txt): the program's calls of
// SetConsoleMode and WriteConsoleA go through the import table's pointers,
// which the linker points at wrapped_set_console_mode and
// wrapped_write_console; each then acts as the console of the case being
// run, or goes to the real call.
using set_console_mode_call = BOOL(WINAPI*)(HANDLE, DWORD);
using write_console_call = BOOL(WINAPI*)(HANDLE, const VOID*, DWORD, LPDWORD, LPVOID);

// NOLINTBEGIN: the linker's names for the import table's real pointers
extern "C" set_console_mode_call real_set_console_mode asm("___real__imp__SetConsoleMode@8");
extern "C" write_console_call real_write_console asm("___real__imp__WriteConsoleA@20");
// NOLINTEND

namespace {

bool refuse_sequences = false;
int refused_requests = 0;

// A mode that asks for the sequences is refused as an old console refuses
// it; any other goes to the real call.
BOOL WINAPI refusing_set_console_mode(HANDLE console, DWORD mode) {
    if (refuse_sequences && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        ++refused_requests;
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return real_set_console_mode(console, mode);
}

// At most this much of each write is taken: the sequence is cut inside its
// escapes, as a console may leave it.
constexpr DWORD taken_at_most = 3;
bool shorten_writes = false;
int shortened_writes = 0;
// What the console took, in order.
std::string taken;

// A write that succeeds and takes nothing is the end of the sequence's
// chance: the fill must follow it at once. A clear that tried again would
// try for ever; the second try is counted and answered with a failure, so
// that the case ends and reports it rather than hang.
bool take_nothing = false;
int empty_writes = 0;

BOOL WINAPI short_write_console(HANDLE console, const VOID* text, DWORD length, LPDWORD written,
                                LPVOID reserved) {
    if (take_nothing) {
        ++empty_writes;
        *written = 0;
        if (empty_writes > 1) {
            ::SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        return TRUE;
    }
    if (!shorten_writes) {
        return real_write_console(console, text, length, written, reserved);
    }
    const DWORD part = length < taken_at_most ? length : taken_at_most;
    shortened_writes += part < length ? 1 : 0;
    const BOOL done = real_write_console(console, text, part, written, reserved);
    if (done != 0) {
        taken.append(static_cast<const char*>(text), *written);
    }
    return done;
}

} // namespace

// NOLINTBEGIN: the linker's names for the pointers the program calls through
extern "C" {
set_console_mode_call
    wrapped_set_console_mode asm("___wrap__imp__SetConsoleMode@8") = refusing_set_console_mode;
write_console_call
    wrapped_write_console asm("___wrap__imp__WriteConsoleA@20") = short_write_console;
}
// NOLINTEND

namespace {

std::string findings;

void fail(const std::string& what) { findings += what + "\n"; }

// Every row of the buffer written with text in a colour of its own, the
// rows beyond the window too, as a long session leaves a classic console.
bool fill_buffer(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const auto width = static_cast<DWORD>(info.dwSize.X);
    const std::string text(width, 'x');
    const std::vector<WORD> colour(width, FOREGROUND_RED | BACKGROUND_BLUE);
    for (SHORT row = 0; row < info.dwSize.Y; ++row) {
        DWORD done = 0;
        if (::WriteConsoleOutputCharacterA(out, text.data(), width, COORD{0, row}, &done) == 0 ||
            ::WriteConsoleOutputAttribute(out, colour.data(), width, COORD{0, row}, &done) == 0) {
            return false;
        }
    }
    return true;
}

void check_blank(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const auto width = static_cast<DWORD>(info.dwSize.X);
    std::string text(width, '\0');
    std::vector<WORD> colour(width);
    int unblanked = 0;
    int first = -1;
    for (SHORT row = 0; row < info.dwSize.Y; ++row) {
        DWORD done = 0;
        ::ReadConsoleOutputCharacterA(out, text.data(), width, COORD{0, row}, &done);
        bool blank = done == width && text.find_first_not_of(' ') == std::string::npos;
        ::ReadConsoleOutputAttribute(out, colour.data(), width, COORD{0, row}, &done);
        for (const WORD cell : colour) {
            blank = blank && cell == info.wAttributes;
        }
        if (!blank) {
            unblanked += 1;
            first = first < 0 ? row : first;
        }
    }
    if (unblanked != 0) {
        fail(std::to_string(unblanked) + " of the buffer's " + std::to_string(info.dwSize.Y) +
             " rows not blank in the console's colours, the first row " + std::to_string(first) +
             "; the window is rows " + std::to_string(info.srWindow.Top) + " to " +
             std::to_string(info.srWindow.Bottom));
    }
}

// Fills a buffer taller than its window, clears it as the program does, and
// notes in findings whatever the clear left.
void clear_and_check(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(out, &info) == 0) {
        fail("standard output is no console: run this in a terminal");
        return;
    }
    // A buffer that holds scroll-back: three windows' worth of rows.
    const auto window_rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    const COORD size{info.dwSize.X, static_cast<SHORT>(window_rows * 3)};
    if (::SetConsoleScreenBufferSize(out, size) == 0 ||
        ::GetConsoleScreenBufferInfo(out, &info) == 0 || info.dwSize.Y <= window_rows) {
        fail("the console's buffer cannot be made taller than its window");
        return;
    }
    if (!fill_buffer(out, info)) {
        fail("the console's buffer cannot be written");
        return;
    }
    ::SetConsoleCursorPosition(out, COORD{5, static_cast<SHORT>(info.dwSize.Y - 1)});
    console::sys::clear_console();
    check_blank(out, info);
    CONSOLE_SCREEN_BUFFER_INFO after;
    ::GetConsoleScreenBufferInfo(out, &after);
    if (after.dwCursorPosition.X != 0 || after.dwCursorPosition.Y != 0) {
        fail("the cursor is at column " + std::to_string(after.dwCursorPosition.X) + ", row " +
             std::to_string(after.dwCursorPosition.Y) + ", not the top left");
    }
}

// Clears a console that takes a few bytes of each write, and notes in
// findings whatever of the sequence did not reach it.
void clear_in_pieces() {
    shorten_writes = true;
    console::sys::clear_console();
    shorten_writes = false;
    if (shortened_writes == 0) {
        fail("no write was shortened: the case was not made");
    }
    if (taken != console::sys::terminal_clear) {
        std::string shown;
        for (const char c : taken) {
            shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
        }
        fail("the console took \"" + shown + "\" of the clear's " +
             std::to_string(console::sys::terminal_clear.size()) + " bytes");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::string_view which = argv[1];
    if (which == "classic") {
        refuse_sequences = true;
        clear_and_check(::GetStdHandle(STD_OUTPUT_HANDLE));
        if (refused_requests != 1) {
            fail("the sequences were asked for " + std::to_string(refused_requests) +
                 " times, not once before the fill");
        }
    } else if (which == "short_writes") {
        clear_in_pieces();
    } else if (which == "empty_writes") {
        take_nothing = true;
        clear_and_check(::GetStdHandle(STD_OUTPUT_HANDLE));
        take_nothing = false;
        if (empty_writes != 1) {
            fail("the sequence was written " + std::to_string(empty_writes) +
                 " times to a console that took none of it, not once before the fill");
        }
    } else {
        return 2;
    }
    std::ofstream report(argv[2]);
    report << findings;
    return findings.empty() ? 0 : 1;
}
