/* Writes to standard output the same sequence of sizes, round after round,
   and nothing else: what the dialogue's output costs at the least.
     bare_writes ROUNDS SIZE...                                         */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
    static char text[4096];
    long rounds;
    int i;
    if (argc < 3) {
        return 2;
    }
    memset(text, '=', sizeof text);
    rounds = atol(argv[1]);
    for (; rounds > 0; --rounds) {
        for (i = 2; i < argc; ++i) {
            size_t size = (size_t)atol(argv[i]);
            if (write(1, text, size) != (ssize_t)size) {
                return 1;
            }
        }
    }
    return 0;
}
