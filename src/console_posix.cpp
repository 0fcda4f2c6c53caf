#include "console_sys.hpp"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace console::sys {
namespace {

bool pipe_signal_ignored = false;

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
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

} // namespace

std::size_t read_input(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            // An input that fails is treated as ended: there is nothing
            // more to take from it, and waiting on it would never end.
            return 0;
        }
    }
}

bool write_output(std::string_view text) {
    // A reader that has gone away is output that can't be written, like a
    // full disk: reported and ended with status 1, as on Windows, rather than
    // a death by SIGPIPE.
    if (!pipe_signal_ignored) {
        static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
        pipe_signal_ignored = true;
    }
    return write_all(STDOUT_FILENO, text);
}

void write_error(std::string_view text) { static_cast<void>(write_all(STDERR_FILENO, text)); }

window output_window() { return ::isatty(STDOUT_FILENO) == 1 ? window::in_band : window::none; }

std::string_view clear_sequence() { return terminal_clear; }

// A terminal is cleared by what is written to it, not beside it.
void clear_console() {}

} // namespace console::sys
