// The plain -O2 loop as a whole process, for timing against the program's
// worst case on each platform: the base and the exponent from the command
// line, the power on standard output.

#include "plain_loop.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

namespace {

std::int32_t parse(std::string_view text) {
    std::int32_t value = 0;
    static_cast<void>(std::from_chars(text.data(), text.data() + text.size(), value));
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const std::span args(argv, static_cast<std::size_t>(argc));
    if (args.size() != 3) {
        static_cast<void>(std::fputs("usage: plain_run BASE EXPONENT\n", stderr));
        return 2;
    }
    const std::int32_t result = power_plain_o2(parse(args[1]), parse(args[2]));
    // Eleven characters hold -2147483648, and one more the line break.
    std::array<char, 12> line{};
    char* end = std::to_chars(line.data(), line.data() + line.size() - 1, result).ptr;
    *end = '\n';
    const auto length = static_cast<std::size_t>(end + 1 - line.data());
    return std::fwrite(line.data(), 1, length, stdout) == length ? 0 : 1;
}
