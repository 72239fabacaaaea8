#pragma once
// An oracle's verdict inside a fuzz target: a failed check prints what failed and aborts, which libFuzzer
// reports as a finding and saves with its input.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                                                              \
    do {                                                                                                    \
        if (!(cond)) {                                                                                      \
            std::fprintf(stderr, "fuzz check failed: %s (%s) at %s:%d\n", what, #cond, __FILE__, __LINE__); \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (0)
