// Builds IndexedImage files for tests: header, palette, pixel indices.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

inline void put_le32(std::string* s, int32_t v) {
    for (int i = 0; i < 4; i++) s->push_back((char)((uint32_t)v >> (8 * i) & 0xff));
}

// An image file of width x height; palette entry i is (r, g, b) of palette[i]
// (missing entries black); pixels are indices, rows from the top.
inline std::string image_file(int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& pixels) {
    std::string s;
    put_le32(&s, 0);
    put_le32(&s, 0);
    put_le32(&s, width);
    put_le32(&s, height);
    for (int i = 0; i < 256; i++) {
        uint32_t c = i < (int)palette.size() ? palette[i] : 0;
        s.push_back((char)(c >> 16));
        s.push_back((char)(c >> 8));
        s.push_back((char)c);
    }
    s.append((const char*)pixels.data(), pixels.size());
    return s;
}
