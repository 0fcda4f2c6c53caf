// The entry point: calculations, each followed by the question, until the
// question hears a no and ends the program.

#include "calculation.hpp"
#include "continue_prompt.hpp"

// The arguments are ignored: the dialogue is all the program takes.
int main(int /*argc*/, char* /*argv*/[]) {
    for (;;) {
        run_calculation();
        continue_prompt();
    }
}
