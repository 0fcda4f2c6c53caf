// Preloaded into the program under test (LD_PRELOAD), this library stands
// between it and the C library's read and write, and makes them fail in the
// ways the console layer says it survives or reports. FAULTS lists what to do,
// separated by commas:
//   read-eintr     every other read of standard input, the first included,
//                  is interrupted before it takes a byte (EINTR)
//   read-error     every read of standard input fails (EIO)
//   write-eintr    every other write to standard output, the first included,
//                  is interrupted before it gives a byte (EINTR)
//   write-byte     each write to standard output takes one byte only
//   write-zero=N   the Nth write to standard output and every later one
//                  returns 0: no byte taken, and no error
// At the end of the process the counts of what was done go to the file that
// FAULTS_REPORT names, so that a test can tell a fault that was survived from
// one that never happened.

#include <dlfcn.h>
#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// unistd.h is not included: its declarations of read and write would be
// these functions' own.
constexpr int stdin_fd = 0;
constexpr int stdout_fd = 1;

using read_call = ssize_t (*)(int, void*, size_t);
using write_call = ssize_t (*)(int, const void*, size_t);

struct plan {
    bool read_eintr = false;
    bool read_error = false;
    bool write_eintr = false;
    bool write_byte = false;
    long write_zero_from = 0;
};

struct counts {
    long reads_interrupted = 0;
    long reads_failed = 0;
    long writes = 0;
    long writes_interrupted = 0;
    long writes_shortened = 0;
    long writes_refused = 0;
};

plan parse(std::string_view text) {
    plan p;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        constexpr std::string_view zero = "write-zero=";
        if (item == "read-eintr") {
            p.read_eintr = true;
        } else if (item == "read-error") {
            p.read_error = true;
        } else if (item == "write-eintr") {
            p.write_eintr = true;
        } else if (item == "write-byte") {
            p.write_byte = true;
        } else if (item.substr(0, zero.size()) == zero) {
            p.write_zero_from = std::strtol(item.substr(zero.size()).data(), nullptr, 10);
        } else {
            // A test that asks for a fault this does not know would prove nothing.
            std::abort();
        }
    }
    return p;
}

template <typename Call> Call next(const char* name) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): how dlsym gives a function
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

plan faults;
counts done;
read_call real_read = nullptr;
write_call real_write = nullptr;
bool interrupt_read = true;
bool interrupt_write = true;

// Made ready on the first call, so that a read or write from another
// library's constructor, before this one's, still finds it so.
void ready() {
    if (real_write != nullptr) {
        return;
    }
    real_read = next<read_call>("read");
    real_write = next<write_call>("write");
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the program has one thread
    if (const char* text = std::getenv("FAULTS")) {
        faults = parse(text);
    }
}

[[gnu::destructor]] void report() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the process is ending
    const char* path = std::getenv("FAULTS_REPORT");
    if (path == nullptr || real_write == nullptr) {
        return;
    }
    std::array<char, 512> text{};
    const int length = std::snprintf( // NOLINT(cppcoreguidelines-pro-type-vararg)
        text.data(), text.size(),
        "reads-interrupted %ld\nreads-failed %ld\nwrites %ld\n"
        "writes-interrupted %ld\nwrites-shortened %ld\nwrites-refused %ld\n",
        done.reads_interrupted, done.reads_failed, done.writes, done.writes_interrupted,
        done.writes_shortened, done.writes_refused);
    if (length < 0) {
        return;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): closed below
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return;
    }
    static_cast<void>(std::fwrite(text.data(), 1, static_cast<std::size_t>(length), file));
    static_cast<void>(std::fclose(file)); // NOLINT(cppcoreguidelines-owning-memory)
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's own names
// are reserved
extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    ready();
    if (fd == stdin_fd) {
        if (faults.read_error) {
            ++done.reads_failed;
            errno = EIO;
            return -1;
        }
        if (faults.read_eintr) {
            interrupt_read = !interrupt_read;
            if (!interrupt_read) {
                ++done.reads_interrupted;
                errno = EINTR;
                return -1;
            }
        }
    }
    return real_read(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    ready();
    if (fd == stdout_fd && size > 0) {
        ++done.writes;
        if (faults.write_zero_from > 0 && done.writes >= faults.write_zero_from) {
            ++done.writes_refused;
            return 0;
        }
        if (faults.write_eintr) {
            interrupt_write = !interrupt_write;
            if (!interrupt_write) {
                ++done.writes_interrupted;
                errno = EINTR;
                return -1;
            }
        }
        if (faults.write_byte && size > 1) {
            ++done.writes_shortened;
            size = 1;
        }
    }
    return real_write(fd, buffer, size);
}
