// One calculation: the title, the two numbers asked until they are read, and
// the result line.

#include "calculation.hpp"

#include "console.hpp"
#include "power.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view title = "Program Mencari Quorvelantimo suatu Bilangan";
constexpr std::string_view rule = "============================================";
constexpr std::string_view base_prompt = "Masukkan bilangan    : ";
constexpr std::string_view exponent_prompt = "Jumlah pangkat       : ";
// Two lines, each narrower than the classic 80-column window, so that neither
// breaks inside a word.
constexpr std::string_view unreadable_message = "Bilangan yang Anda masukkan salah!!";
constexpr std::string_view unreadable_hint =
    "Gunakan bilangan bulat dari -2147483648 sampai 2147483647.";

static_assert(rule.size() == title.size(), "the rule underlines the title");
static_assert(base_prompt.size() == exponent_prompt.size(), "the colons stand in one column");
static_assert(unreadable_hint.size() < 80, "no line of the message wraps in 80 columns");

// Asks until a number is read. What was typed after an unreadable number is
// dropped with its line, so one bad line costs one message, not one per
// character.
std::int32_t ask_number(std::string_view prompt) {
    for (;;) {
        console::write(prompt);
        std::int32_t value = 0;
        switch (console::read_number(value)) {
        case console::read_status::ok:
            return value;
        case console::read_status::end:
            // The calculation can't be finished: close the prompt's line and
            // say so in the status.
            console::end_line();
            std::exit(EXIT_FAILURE); // NOLINT(concurrency-mt-unsafe): one thread
        case console::read_status::unreadable:
            console::end_line();
            console::write(unreadable_message);
            console::end_line();
            console::write(unreadable_hint);
            console::end_line();
            console::end_line();
            console::skip_line();
            break;
        }
    }
}

} // namespace

void run_calculation() {
    console::write(title);
    console::end_line();
    console::write(rule);
    console::end_line();
    const std::int32_t base = ask_number(base_prompt);
    const std::int32_t exponent = ask_number(exponent_prompt);
    // On a console the user's Enter has ended the line already, so this shows
    // as an empty line; with both numbers on one line it ends that line.
    console::end_line();
    const std::int32_t result = power(base, exponent);
    console::write("Hasil dari ");
    console::write_number(base);
    console::write("^");
    console::write_number(exponent);
    console::write("       : ");
    console::write_number(result);
    console::end_line();
    console::write(rule);
    console::end_line();
    console::end_line();
}
