#pragma once

// Asks whether to try again until the answer is Y, y, N or n. Returns after
// a yes, with the window cleared; ends the program with status 0 after a no,
// or when the input ends, since nothing is left unfinished then.
void continue_prompt();
