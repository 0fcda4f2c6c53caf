#pragma once

// One calculation: the title, the base and the exponent read at their
// prompts, and the result between two rules. Returns once all of it has been
// flushed; ends the program with status 1 when the input ends before both
// numbers have been read.
void run_calculation();
