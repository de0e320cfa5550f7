/*
 * tune-render: renders a tune file to a 16-bit stereo WAV with the game's own tune renderer.
 *
 *   tune-render [--rate HZ] [--stats] FILE OUT.wav [SECONDS]
 *   tune-render --check FILE
 *
 * Without SECONDS a tune that plays once is rendered to its end plus one second of tail, and a looping tune to
 * its end and ten seconds past the loop seam, so the seam can be heard. --stats prints the peak and RMS level
 * (dBFS), the length and the loop seam time. A tune that does not parse gives "FILE:LINE: what is wrong" and
 * exit status 1; bad arguments give exit status 2. --check only parses (the data build uses it).
 */
#include "tunelib.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static TuneData tune;
static TunePlayer player;

static void put_u32(unsigned char* b, uint32_t v) {
    b[0] = (unsigned char)(v & 0xff);
    b[1] = (unsigned char)((v >> 8) & 0xff);
    b[2] = (unsigned char)((v >> 16) & 0xff);
    b[3] = (unsigned char)((v >> 24) & 0xff);
}

static void put_u16(unsigned char* b, uint32_t v) {
    b[0] = (unsigned char)(v & 0xff);
    b[1] = (unsigned char)((v >> 8) & 0xff);
}

static int usage(void) {
    fprintf(stderr, "usage: tune-render [--rate HZ] [--stats] FILE OUT.wav [SECONDS] | tune-render --check FILE\n");
    return 2;
}

int main(int argc, char** argv) {
    int rate = 44100;
    int stats = 0;
    int check = 0;
    const char* positional[3] = {NULL, NULL, NULL};
    int npos = 0;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--rate") && i + 1 < argc) {
            char* end = NULL;
            long r = strtol(argv[++i], &end, 10);
            if (!end || *end || r < 8000 || r > 192000) return usage();
            rate = (int)r;
        } else if (!strcmp(argv[i], "--stats")) {
            stats = 1;
        } else if (!strcmp(argv[i], "--check")) {
            check = 1;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            if (npos >= 3) return usage();
            positional[npos++] = argv[i];
        }
    }
    if (npos < (check ? 1 : 2) || (check && npos != 1)) return usage();
    const char* path = positional[0];
    const char* out_path = positional[1];

    TuneError error;
    if (tunelib_parse_file(path, &tune, &error) != 0) {
        if (error.line > 0)
            fprintf(stderr, "%s:%d: %s\n", path, error.line, error.message);
        else
            fprintf(stderr, "%s: %s\n", path, error.message);
        return 1;
    }
    if (check) return 0;

    uint64_t end_frame = tunelib_tick_frame(&tune, rate, tune.length_ticks);
    uint64_t loop_frame = tune.loop_tick >= 0 ? tunelib_tick_frame(&tune, rate, (uint32_t)tune.loop_tick) : 0;
    uint64_t frames;
    if (npos == 3) {
        char* end = NULL;
        double seconds = strtod(positional[2], &end);
        if (!end || *end || !(seconds > 0) || seconds > 3600) return usage();
        frames = (uint64_t)(seconds * rate);
    } else {
        frames = end_frame + (uint64_t)rate * (tune.loop_tick >= 0 ? 10 : 1);
    }

    FILE* f = fopen(out_path, "wb");
    if (!f) {
        fprintf(stderr, "%s: cannot write\n", out_path);
        return 1;
    }
    uint32_t data_bytes = (uint32_t)(frames * 4);
    unsigned char header[44];
    memcpy(header, "RIFF", 4);
    put_u32(header + 4, 36 + data_bytes);
    memcpy(header + 8, "WAVEfmt ", 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, 1);
    put_u16(header + 22, 2);
    put_u32(header + 24, (uint32_t)rate);
    put_u32(header + 28, (uint32_t)rate * 4);
    put_u16(header + 32, 4);
    put_u16(header + 34, 16);
    memcpy(header + 36, "data", 4);
    put_u32(header + 40, data_bytes);
    fwrite(header, 1, sizeof header, f);

    tunelib_player_start(&player, &tune, rate);
    static int16_t buffer[2 * 4096];
    static unsigned char bytes[4 * 4096];
    uint64_t left = frames;
    int peak = 0;
    double sum_sq = 0;
    while (left > 0) {
        int n = left < 4096 ? (int)left : 4096;
        tunelib_render(&player, buffer, n, 2);
        for (int i = 0; i < 2 * n; i++) {
            int s = buffer[i];
            int a = s < 0 ? -s : s;
            if (a > peak) peak = a;
            sum_sq += (double)s * s;
            put_u16(bytes + 2 * i, (uint16_t)s);
        }
        fwrite(bytes, 1, (size_t)n * 4, f);
        left -= (uint64_t)n;
    }
    if (fclose(f) != 0) {
        fprintf(stderr, "%s: cannot write\n", out_path);
        return 1;
    }
    if (stats) {
        double rms = frames > 0 ? sqrt(sum_sq / (2.0 * (double)frames)) : 0;
        printf("%s: peak %.1f dBFS, rms %.1f dBFS, end %.2f s, loop %s%.2f s (loop body %.2f s)\n", path,
               peak > 0 ? 20 * log10(peak / 32768.0) : -999.0, rms > 0 ? 20 * log10(rms / 32768.0) : -999.0,
               (double)end_frame / rate, tune.loop_tick >= 0 ? "at " : "none ", (double)loop_frame / rate,
               tune.loop_tick >= 0 ? (double)(end_frame - loop_frame) / rate : 0.0);
    }
    return 0;
}
