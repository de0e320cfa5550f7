// Control bytes of outside input written as \xNN.
#include "platform/escaped_text.h"

#include <stdio.h>

void escape_unprintable(const char* in, size_t n, char* out, size_t out_size) {
    if (out_size == 0) return;
    size_t o = 0;
    for (size_t i = 0; i < n; i++) {
        const unsigned char c = (unsigned char)in[i];
        const int plain = c >= 0x20 && c != 0x7f;
        const size_t need = plain ? 1 : 4;
        // An escape goes in whole or not at all, and one byte stays free for the terminator: with
        // out_size 5, a control byte fits only at o = 0.
        if (o + need >= out_size) break;
        if (plain)
            out[o++] = (char)c;
        else
            o += (size_t)snprintf(out + o, out_size - o, "\\x%02x", c);
    }
    out[o] = 0;
}
