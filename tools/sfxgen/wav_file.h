// wav_file: the RIFF/WAVE container for 16-bit PCM, and writing bytes to disk.
//
// The layout is the canonical 44-byte header (RIFF, fmt chunk of 16 bytes, data chunk) that every WAV loader,
// SDL_mixer's included, reads; all fields little-endian whatever the host.
#ifndef KV_WAV_FILE_H
#define KV_WAV_FILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

enum { WAV_HEADER_SIZE = 44 };

// Builds the whole file image for `count` frames of `channels` interleaved 16-bit samples at `rate` Hz into
// `out` (replaced).
void encode_wav(const int16_t* samples, size_t count, int rate, int channels, std::vector<uint8_t>* out);

// Writes `bytes` to `path` through a temporary file renamed over it, so a failed build leaves no half file.
// Returns 0, or -1 with "PATH: message" in `error`.
int write_file(const char* path, const std::vector<uint8_t>& bytes, char* error, size_t error_size);

#endif
