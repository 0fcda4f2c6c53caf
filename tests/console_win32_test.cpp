// The clear on a classic console, one that refuses virtual-terminal
// sequences as Windows before 10 does: run for real on wine's console, whose
// buffer is made taller than its window first, and read back cell by cell.
//   console_win32_test REPORT
// Exits 0 if the whole buffer is blank in its own colours with the cursor at
// the top left; otherwise 1, with what was found in the file REPORT (the
// console itself is the one under test, so nothing is reported on it); 2
// when REPORT is not given.

#include "console_sys.hpp"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

// The seam, made at link time (see CMakeLists.txt): the program's calls of
// SetConsoleMode go through the import table's pointer, which the linker
// points at wrapped_set_console_mode. A mode that asks for the sequences is
// refused as an old console refuses it; any other goes to the real call.
using set_console_mode_call = BOOL(WINAPI*)(HANDLE, DWORD);

// NOLINTNEXTLINE: the linker's name for the import table's real pointer
extern "C" set_console_mode_call real_set_console_mode asm("___real__imp__SetConsoleMode@8");

namespace {

int refused_requests = 0;

BOOL WINAPI refusing_set_console_mode(HANDLE console, DWORD mode) {
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        ++refused_requests;
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return real_set_console_mode(console, mode);
}

} // namespace

// NOLINTBEGIN: the linker's name for the pointer the program calls through
extern "C" {
set_console_mode_call
    wrapped_set_console_mode asm("___wrap__imp__SetConsoleMode@8") = refusing_set_console_mode;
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
    if (refused_requests != 1) {
        fail("the sequences were asked for " + std::to_string(refused_requests) +
             " times, not once before the fill");
    }
    check_blank(out, info);
    CONSOLE_SCREEN_BUFFER_INFO after;
    ::GetConsoleScreenBufferInfo(out, &after);
    if (after.dwCursorPosition.X != 0 || after.dwCursorPosition.Y != 0) {
        fail("the cursor is at column " + std::to_string(after.dwCursorPosition.X) + ", row " +
             std::to_string(after.dwCursorPosition.Y) + ", not the top left");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    clear_and_check(::GetStdHandle(STD_OUTPUT_HANDLE));
    std::ofstream report(argv[1]);
    report << findings;
    return findings.empty() ? 0 : 1;
}
