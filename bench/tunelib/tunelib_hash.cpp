// tunelib-hash: FNV-1a fingerprints of rendered tunes, to show whether a change in the renderer keeps its output
// byte for byte, and that two builds or two machines give the same bytes. For each tune it renders 100 seconds
// (past every loop seam) at 22050 Hz stereo in the mixer's 1024-frame buffers, at 44100 Hz stereo in odd
// 777-frame buffers and at 48000 Hz mono, and gives one line:
//   FILE HASH22050S HASH44100S HASH48000M
//
//   tunelib-hash FILE...         prints the lines of the tune files
//   tunelib-hash --check RECORD  renders the tunes that RECORD lists (lines as above, '#' comments; paths
//                                relative to the current directory) and compares: exit 0 when every tune gives
//                                its recorded bytes, 1 when one does not, 2 for a record or tune that cannot be read
//
// bench/tunelib/tune-hashes.txt records the shipped tunes; the test command checks it. A change that means to
// change the music's bytes records the new ones, from the source directory:
//   build/bench/tunelib/tunelib-hash assets/tunes/*.tune > bench/tunelib/tune-hashes.txt
#include "tunelib.h"

#include <stdio.h>
#include <string.h>

static TuneData tune;
static TunePlayer player;
static int16_t buffer[2048 * 2];

enum { FORMATS = 3 };

static uint64_t render_hash(int rate, int channels, int chunk, int seconds) {
    uint64_t h = 1469598103934665603ull;
    tunelib_player_start(&player, &tune, rate);
    for (long done = 0; done < (long)rate * seconds; done += chunk) {
        tunelib_render(&player, buffer, chunk, channels);
        const unsigned char* b = (const unsigned char*)buffer;
        for (int i = 0; i < chunk * channels * 2; i++) h = (h ^ b[i]) * 1099511628211ull;
    }
    return h;
}

// The fingerprints of the tune file at path; 0, or -1 with "FILE:LINE: message" printed.
static int fingerprints(const char* path, uint64_t hash[FORMATS]) {
    TuneError error;
    if (tunelib_parse_file(path, &tune, &error) != 0) {
        fprintf(stderr, "%s:%d: %s\n", path, error.line, error.message);
        return -1;
    }
    hash[0] = render_hash(22050, 2, 1024, 100);
    hash[1] = render_hash(44100, 2, 777, 100);
    hash[2] = render_hash(48000, 1, 2048, 100);
    return 0;
}

static int check(const char* record) {
    FILE* f = fopen(record, "r");
    if (!f) {
        fprintf(stderr, "%s:0: cannot be read\n", record);
        return 2;
    }
    char line[1024];
    int number = 0, tunes = 0, differ = 0;
    while (fgets(line, sizeof line, f)) {
        number++;
        if (!strchr(line, '\n') && !feof(f)) {
            fprintf(stderr, "%s:%d: line too long\n", record, number);
            fclose(f);
            return 2;
        }
        char* hash_sign = strchr(line, '#');
        if (hash_sign) *hash_sign = 0;
        char path[512], rest[2];
        unsigned long long want[FORMATS];
        const int fields = sscanf(line, "%511s %16llx %16llx %16llx %1s", path, &want[0], &want[1], &want[2], rest);
        if (fields <= 0) continue; /* blank or comment */
        if (fields != 1 + FORMATS) {
            fprintf(stderr, "%s:%d: expected FILE HASH22050S HASH44100S HASH48000M\n", record, number);
            fclose(f);
            return 2;
        }
        uint64_t got[FORMATS];
        if (fingerprints(path, got) != 0) {
            fclose(f);
            return 2;
        }
        tunes++;
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
            fprintf(stderr, "%s:%d: %s renders other bytes: now %016llx %016llx %016llx\n", record, number, path,
                    (unsigned long long)got[0], (unsigned long long)got[1], (unsigned long long)got[2]);
            differ++;
        }
    }
    fclose(f);
    if (tunes == 0) {
        fprintf(stderr, "%s:%d: no tunes recorded\n", record, number);
        return 2;
    }
    if (differ) return 1;
    printf("%s: %d tunes render their recorded bytes\n", record, tunes);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--check") == 0) return check(argv[2]);
    if (argc < 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: tunelib-hash FILE... | tunelib-hash --check RECORD\n");
        return 2;
    }
    int status = 0;
    for (int a = 1; a < argc; a++) {
        uint64_t hash[FORMATS];
        if (fingerprints(argv[a], hash) != 0) {
            status = 1;
            continue;
        }
        printf("%s %016llx %016llx %016llx\n", argv[a], (unsigned long long)hash[0], (unsigned long long)hash[1],
               (unsigned long long)hash[2]);
    }
    return status;
}
