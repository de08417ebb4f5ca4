#pragma once

#include <cstdio>
#include <cstdlib>

// Programming errors only; bad input from files and saves never reaches an assert.
#define MB_ASSERT(condition, message)                                                         \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, message, \
                   #condition);                                                               \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)
