// The web build's test runner. GoogleTest's own main returns the status, but
// under Asyncify a main that a calculation's yield to the browser suspended
// and resumed returns to nobody, and the status would be lost: an exit
// carries it.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::exit(RUN_ALL_TESTS()); // NOLINT(concurrency-mt-unsafe): one thread
}
