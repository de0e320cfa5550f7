// Outside input quoted in a message: the demo files, the command line and the
// settings file may hold any bytes, and a message must stay one printable line
// that sets no terminal state.
#pragma once
#include <stddef.h>

// Copies `n` bytes of `in` to `out` (always terminated, cut short to fit)
// with every control byte written as \xNN.
void escape_unprintable(const char* in, size_t n, char* out, size_t out_size);
