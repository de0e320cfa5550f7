// Texture slots and the IndexedImage format: 16-byte header (two reserved
// words, width, height; little-endian int32), 768-byte palette, then one index
// byte per pixel, rows from the top. Images become power-of-two RGBA textures
// (16..1024 texels a side) with nearest filtering.
#include "platform/texture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <GL/gl.h>

#include "platform/data_file.h"

TextureSlot texture_slots[TEXTURE_SLOTS];

static int32_t read_le32(const uint8_t* p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

int read_indexed_image(const char* path, IndexedImage* out) {
    out->pixels = 0;
    FILE* f = open_data_file(path);
    if (!f) return 1;
    uint8_t head[16];
    long file_size = -1;
    if (fseek(f, 0, SEEK_END) == 0) file_size = ftell(f);
    rewind(f);
    if (fread(head, 1, 16, f) != 16 || fread(out->palette, 1, 768, f) != 768) {
        fclose(f);
        return 1;
    }
    out->reserved0 = read_le32(head);
    out->reserved1 = read_le32(head + 4);
    out->width = read_le32(head + 8);
    out->height = read_le32(head + 12);
    // A header whose sizes the file cannot hold is a broken file: the size
    // check bounds the allocation by the file's own length.
    long long count = (long long)out->width * out->height;
    if (out->width <= 0 || out->height <= 0 || file_size < 0 || count > (long long)file_size - 784) {
        fclose(f);
        return 1;
    }
    out->pixels = (uint8_t*)malloc((size_t)count);
    if (!out->pixels) {
        fclose(f);
        return 1;
    }
    size_t got = fread(out->pixels, 1, (size_t)count, f);
    fclose(f);
    if (got != (size_t)count) {
        free_indexed_image(out);
        return 1;
    }
    return 0;
}

void free_indexed_image(IndexedImage* image) {
    free(image->pixels);
    image->pixels = 0;
}

int texture_side(int side) {
    int t = 16;
    for (int i = 0; i < 6 && t < side; i++) t *= 2;
    return t;
}

int expand_indexed_image(int* tex_width, int* tex_height, uint8_t** rgba, const IndexedImage* image, int flags) {
    *rgba = 0;
    if (!image->pixels || image->width <= 0 || image->height <= 0) return 1;
    int tw = texture_side(image->width);
    int th = texture_side(image->height);
    uint8_t* buffer = (uint8_t*)malloc((size_t)tw * th * 4);
    if (!buffer) return 1;
    uint8_t key = image->pixels[0];
    for (int y = 0; y < th; y++) {
        for (int x = 0; x < tw; x++) {
            uint8_t* texel = buffer + ((size_t)y * tw + x) * 4;
            if (y >= image->height || x >= image->width) {
                memset(texel, 0, 4);
                continue;
            }
            uint8_t i = image->pixels[(size_t)y * image->width + x];
            // The key compares indices: another entry of the same colour stays opaque.
            if ((flags & COLOR_KEY) && i == key) {
                memset(texel, 0, 4);
                continue;
            }
            texel[0] = image->palette[i * 3];
            texel[1] = image->palette[i * 3 + 1];
            texel[2] = image->palette[i * 3 + 2];
            texel[3] = 255;
        }
    }
    *tex_width = tw;
    *tex_height = th;
    *rgba = buffer;
    return 0;
}

void load_texture(int slot, const char* path, int flags) {
    if (slot < 0 || slot >= TEXTURE_SLOTS) return;
    IndexedImage image;
    if (read_indexed_image(path, &image) != 0) return;
    int tw = 0, th = 0;
    uint8_t* rgba = 0;
    if (expand_indexed_image(&tw, &th, &rgba, &image, flags) != 0) {
        free_indexed_image(&image);
        return;
    }
    TextureSlot* s = &texture_slots[slot];
    s->tex_width = tw;
    s->tex_height = th;
    glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    s->gl_name = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    free(rgba);
    free_indexed_image(&image);
}

void bind_texture(int slot) {
    // An out-of-range slot binds nothing, like an empty one.
    const TextureSlot empty = {0, 16, 16};
    const TextureSlot* s = (slot >= 0 && slot < TEXTURE_SLOTS) ? &texture_slots[slot] : &empty;
    glBindTexture(GL_TEXTURE_2D, s->gl_name);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Texture coordinates in texels: this divides s by tex_width and t by tex_height.
    int w = s->tex_width > 0 ? s->tex_width : 16;
    int h = s->tex_height > 0 ? s->tex_height : 16;
    glOrtho(-w, w, -h, h, 0, 1);
}
