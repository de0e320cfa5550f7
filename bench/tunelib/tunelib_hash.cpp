// tunelib-hash: FNV-1a fingerprints of rendered tunes, to show whether a change in the renderer keeps its output
// byte for byte, and that two builds or two machines give the same bytes. For each FILE it renders 100 seconds (past every loop seam) at 22050 Hz stereo in the mixer's
// 1024-frame buffers, at 44100 Hz stereo in odd 777-frame buffers and at 48000 Hz mono, and prints one line:
//   FILE HASH22050S HASH44100S HASH48000M
// Usage: tunelib-hash FILE...
#include "tunelib.h"

#include <stdio.h>

static TuneData tune;
static TunePlayer player;
static int16_t buffer[2048 * 2];

static uint64_t render_hash(int rate, int channels, int chunk, int seconds)
{
    uint64_t h = 1469598103934665603ull;
    tunelib_player_start(&player, &tune, rate);
    for (long done = 0; done < (long)rate * seconds; done += chunk) {
        tunelib_render(&player, buffer, chunk, channels);
        const unsigned char* b = (const unsigned char*)buffer;
        for (int i = 0; i < chunk * channels * 2; i++) h = (h ^ b[i]) * 1099511628211ull;
    }
    return h;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: tunelib-hash FILE...\n");
        return 2;
    }
    int status = 0;
    for (int a = 1; a < argc; a++) {
        TuneError error;
        if (tunelib_parse_file(argv[a], &tune, &error) != 0) {
            fprintf(stderr, "%s:%d: %s\n", argv[a], error.line, error.message);
            status = 1;
            continue;
        }
        printf("%s %016llx %016llx %016llx\n", argv[a], (unsigned long long)render_hash(22050, 2, 1024, 100),
               (unsigned long long)render_hash(44100, 2, 777, 100), (unsigned long long)render_hash(48000, 1, 2048, 100));
    }
    return status;
}
