// sfxgen: builds one sound effect, `sfxgen [--report] RECIPE.sfx OUT.wav`.
//
// Reads the recipe, renders it to 16-bit mono PCM at 22050 Hz and writes the WAV file. With --report it also
// prints the sound's length, peak and loudness on standard output. A bad recipe gives one "FILE:LINE: message"
// line on standard error and exit status 1; bad arguments give status 2.
#include <cstdio>
#include <cstring>
#include <vector>

#include "sfx_recipe.h"
#include "sfx_synth.h"
#include "wav_file.h"

int main(int argc, char** argv) {
    bool report = false;
    const char* paths[2] = {nullptr, nullptr};
    int path_count = 0;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--report") == 0) {
            report = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "sfxgen: unknown option '%s'\n", argv[i]);
            return 2;
        } else if (path_count < 2) {
            paths[path_count++] = argv[i];
        } else {
            path_count = 3;
        }
    }
    if (path_count != 2) {
        std::fprintf(stderr, "usage: sfxgen [--report] RECIPE.sfx OUT.wav\n");
        return 2;
    }

    static SfxRecipe recipe;
    char error[SFX_ERROR_SIZE];
    if (read_recipe_file(paths[0], &recipe, error, sizeof error) != 0) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    std::vector<int16_t> pcm;
    if (render_recipe(&recipe, paths[0], &pcm, error, sizeof error) != 0) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    std::vector<uint8_t> bytes;
    encode_wav(pcm.data(), pcm.size(), SFX_RATE, 1, &bytes);
    if (write_file(paths[1], bytes, error, sizeof error) != 0) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    if (report) {
        SfxLevels levels;
        measure_pcm(pcm.data(), pcm.size(), &levels);
        std::printf("%s: %.3f s, peak %.2f dBFS, RMS %.1f dBFS, loudest 50 ms %.1f dBFS\n", paths[1], levels.duration,
                    levels.peak_dbfs, levels.rms_dbfs, levels.loudest_dbfs);
    }
    return 0;
}
