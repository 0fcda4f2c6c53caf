// The device calls on Linux and other POSIX systems: the descriptors 0, 1
// and 2, and a terminal cleared by what is written to it.

#include "console_sys.hpp"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace console::sys {
namespace {

// A reader that has gone away is output that can't be written, like a full
// disk: reported and ended with status 1, as on Windows, rather than a death
// by SIGPIPE. Ignored from the start, before the first write can meet it.
[[gnu::used]] const bool pipe_signal_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

} // namespace

std::size_t read_input(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

std::ptrdiff_t write_some(stream to, std::string_view text) {
    return ::write(to == stream::output ? STDOUT_FILENO : STDERR_FILENO, text.data(), text.size());
}

window output_window() { return ::isatty(STDOUT_FILENO) == 1 ? window::in_band : window::none; }

} // namespace console::sys
