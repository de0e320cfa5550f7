// wav_file: writes 16-bit PCM WAV files byte by byte, so the host's byte order never shows in the output.
#include "wav_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

static void put_u16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back((uint8_t)(v & 0xFF));
    out->push_back((uint8_t)((v >> 8) & 0xFF));
}

// Low half first: 22050 (0x5622) goes out as 22 56 00 00.
static void put_u32(std::vector<uint8_t>* out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// Copies exactly four characters without looking for a terminator, which is why "fmt " needs its
// trailing space.
static void put_tag(std::vector<uint8_t>* out, const char* tag) {
    for (int i = 0; i < 4; i++) out->push_back((uint8_t)tag[i]);
}

void encode_wav(const int16_t* samples, size_t count, int rate, int channels, std::vector<uint8_t>* out) {
    const uint32_t block = 2u * (uint32_t)channels;  // bytes per frame
    const uint32_t data_size = (uint32_t)(count * block);
    out->clear();
    out->reserve(WAV_HEADER_SIZE + data_size);
    put_tag(out, "RIFF");
    // The RIFF size excludes its own tag and this field, so 44 - 8 = 36; 1000 mono frames give
    // 2036.
    put_u32(out, 36u + data_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);  // fmt chunk size
    put_u16(out, 1);   // PCM
    put_u16(out, (uint32_t)channels);
    put_u32(out, (uint32_t)rate);
    put_u32(out, (uint32_t)rate * block);  // bytes per second
    put_u16(out, block);
    put_u16(out, 16);  // bits per sample
    put_tag(out, "data");
    put_u32(out, data_size);
    // The cast keeps the two's complement bits, so -2 is stored as FE FF.
    for (size_t i = 0; i < count * (size_t)channels; i++) put_u16(out, (uint16_t)samples[i]);
}

int write_file(const char* path, const std::vector<uint8_t>& bytes, char* error, size_t error_size) {
    // Kept in the target's directory, since a rename cannot cross file systems.
    std::string temp = std::string(path) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::snprintf(error, error_size, "%s: cannot write: %s", temp.c_str(), std::strerror(errno));
        return -1;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write; it also flushes, so a
    // full disk may only show here.
    ok = std::fclose(f) == 0 && ok;
    // After a failed write the rename is skipped, leaving what was at `path` untouched.
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        std::snprintf(error, error_size, "%s: cannot write: %s", path, std::strerror(errno));
        std::remove(temp.c_str());
        return -1;
    }
    return 0;
}
