/* The least a program can do before its first prompt: start and write one
   line. Built the default way, as the yardstick for start-up. */
#include <stdio.h>

int main(void) {
    puts("Program Mencari Quorvelantimo suatu Bilangan");
    return 0;
}
