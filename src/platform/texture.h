// Texture slots and the game's paletted image format (IndexedImage): reading,
// expanding to power-of-two RGBA, uploading, and binding with texel coordinates.
#pragma once
#include <stdint.h>

// One GL texture. Written once by load_texture at start-up, then read only.
struct TextureSlot {
    uint32_t gl_name;  // GL texture name; 0 = empty slot
    int tex_width;     // texture width in texels, a power of two 16..1024
    int tex_height;    // texture height in texels, a power of two 16..1024
};

enum { TEXTURE_SLOTS = 256 };
extern TextureSlot texture_slots[TEXTURE_SLOTS];

// Flag bit 0 of load_texture / expand_indexed_image: the top-left pixel's
// palette index becomes fully transparent.
enum { COLOR_KEY = 1 };

// Largest texture side in texels: images beyond it keep their top-left part.
enum { MAX_TEXTURE_SIDE = 1024 };

// An image file in memory; lives only while one texture is being made.
// Header and palette as in the file; pixels owned (free_indexed_image).
struct IndexedImage {
    int32_t reserved0;
    int32_t reserved1;
    int32_t width;         // pixels
    int32_t height;        // pixels
    uint8_t palette[768];  // 256 x (red, green, blue)
    uint8_t* pixels;       // width * height palette indices, rows from the top
};

// Reads an image file. 0 on success; 1 if the file does not open, its header
// gives a non-positive size, or it holds fewer pixel bytes than the header says
// (out is then left without pixels).
int read_indexed_image(const char* path, IndexedImage* out);

// Frees the pixel array of an image read by read_indexed_image.
void free_indexed_image(IndexedImage* image);

// Expands an image to a power-of-two RGBA buffer (malloc'ed; the caller frees
// it). 0 on success, 1 if the buffer cannot be allocated or the image is empty.
int expand_indexed_image(int* tex_width, int* tex_height, uint8_t** rgba, const IndexedImage* image, int flags);

// Smallest power of two >= side, clamped to 16..1024 (the texture size rule).
int texture_side(int side);

// Reads, expands and uploads one image into a slot. On any failure the slot
// stays as it was (empty). Needs a current GL context.
void load_texture(int slot, const char* path, int flags);

// Binds a slot's texture and sets the texture matrix so that texture
// coordinates are texels of the image. Leaves the texture matrix current.
void bind_texture(int slot);
