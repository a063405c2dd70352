// Require(rule): stops a fuzz run with the line and text of a broken rule.
#pragma once

#include <cstdio>
#include <cstdlib>

#define Require(rule)                                                                              \
    do {                                                                                           \
        if (!(rule)) {                                                                             \
            std::fprintf(stderr, "broken at line %d: %s\n", __LINE__, #rule);                      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
