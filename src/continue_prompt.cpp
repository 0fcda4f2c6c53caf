// The question after each calculation, asked until a yes or a no.

#include "continue_prompt.hpp"

#include "console.hpp"

#include <cstdlib>

void continue_prompt() {
    for (;;) {
        console::write("Ingin coba lagi ? (Y/N) : ");
        char answer = 0;
        if (!console::read_char(answer)) {
            // The input ended at the question: treated as a no, with the
            // question's line closed.
            console::end_line();
            std::exit(EXIT_SUCCESS); // NOLINT(concurrency-mt-unsafe): one thread
        }
        switch (answer) {
        case 'Y':
        case 'y':
            console::clear_window();
            return;
        case 'N':
        case 'n':
            std::exit(EXIT_SUCCESS); // NOLINT(concurrency-mt-unsafe): one thread
        default:
            console::end_line();
            console::write("Kode yang Anda masukkan salah!!");
            console::end_line();
            console::end_line();
            break;
        }
    }
}
