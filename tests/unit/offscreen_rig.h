// Off-screen drawing for tests: one EGL context for the whole test program,
// a read-back of the 320 x 240 picture and a few questions about it.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

#include "platform/gl_offscreen.h"
#include "platform/texture.h"
#include "image_file.h"
#include "temp_dir.h"

struct Picture {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(OFFSCREEN_WIDTH * OFFSCREEN_HEIGHT * 4);
    // 0xRRGGBB of the logical pixel (x, y).
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[((size_t)y * OFFSCREEN_WIDTH + x) * 4];
        return (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
    }
    // Bounding box of the pixels that are not black: x, y, w, h (all 0 if none).
    std::vector<int> box() const {
        int x0 = OFFSCREEN_WIDTH, y0 = OFFSCREEN_HEIGHT, x1 = -1, y1 = -1;
        for (int y = 0; y < OFFSCREEN_HEIGHT; y++)
            for (int x = 0; x < OFFSCREEN_WIDTH; x++)
                if (at(x, y) != 0) {
                    x0 = x < x0 ? x : x0;
                    y0 = y < y0 ? y : y0;
                    x1 = x > x1 ? x : x1;
                    y1 = y > y1 ? y : y1;
                }
        if (x1 < 0) return {0, 0, 0, 0};
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
};

inline Picture read_picture() {
    Picture p;
    gl_offscreen_read(p.rgba.data());
    return p;
}

// Opens the shared context once; every drawing test asserts on it.
inline bool offscreen_ready() {
    static int state = gl_offscreen_open() == 0 ? 1 : 0;
    return state == 1;
}

// Loads an image file made of the given pixels into a texture slot.
inline void load_test_texture(int slot, int w, int h, const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& pixels, int flags) {
    TempDir dir;
    std::string path = dir.write("img", image_file(w, h, palette, pixels));
    load_texture(slot, path.c_str(), flags);
}
