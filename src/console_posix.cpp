// The device calls on Linux and other POSIX systems: the descriptors 0, 1
// and 2, and a terminal cleared by what is written to it.

#include "console_sys.hpp"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <unistd.h>

namespace console::sys {
namespace {

// A reader that has gone away is output that can't be written, like a full
// disk: reported and ended with status 1, as on Windows, rather than a death
// by SIGPIPE. Ignored from the start, before the first write can meet it.
[[gnu::used]] const bool pipe_signal_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// A descriptor may come non-blocking: its open file is shared with whoever
// started the program, and a parent that set O_NONBLOCK on a terminal or a
// pipe set it for the program too. Such a descriptor says EAGAIN where a
// blocking one would wait, and the program then waits here, in poll, until
// the descriptor is ready: it behaves as with a blocking one, and neither
// spins nor takes "not yet" for the end. The flag itself is left as it is,
// since clearing it would change the parent's own reads and writes.
// True when the call that failed with errno should be made again.
bool waited_for(int descriptor, short ready) {
    // POSIX allows the two to differ; on Linux they are one.
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd watched{descriptor, ready, 0};
    return ::poll(&watched, 1, -1) >= 0 || errno == EINTR;
}

} // namespace

std::size_t read_input(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR && !waited_for(STDIN_FILENO, POLLIN)) {
            return 0;
        }
    }
}

namespace {

int descriptor_of(stream to) { return to == stream::output ? STDOUT_FILENO : STDERR_FILENO; }

} // namespace

std::ptrdiff_t write_some(stream to, std::string_view text) {
    return ::write(descriptor_of(to), text.data(), text.size());
}

bool output_ready(stream to) { return waited_for(descriptor_of(to), POLLOUT); }

window output_window() { return ::isatty(STDOUT_FILENO) == 1 ? window::in_band : window::none; }

} // namespace console::sys
