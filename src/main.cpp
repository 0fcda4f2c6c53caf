// The entry point: calculations, each followed by the question, until a no.

#include "calculation.hpp"
#include "continue_prompt.hpp"

// The arguments are ignored: the dialogue is all the program takes.
int main(int /*argc*/, char* /*argv*/[]) {
    // continue_prompt ends the program itself; nothing here carries over from
    // one calculation to the next.
    for (;;) {
        run_calculation();
        continue_prompt();
    }
}
