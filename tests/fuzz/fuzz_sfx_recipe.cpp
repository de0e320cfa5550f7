// Fuzz target: the sound-effect recipe reader. A recipe that parses and lasts
// at most two seconds is also synthesised and measured.
#include "fuzz_recipe.h"
#include "sfx_synth.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

static SfxRecipe recipe;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char error[SFX_ERROR_SIZE];
    if (fuzz_parse_recipe(data, size, &recipe, error) != 0) {
        if (!error[0]) {
            fprintf(stderr, "fuzz: recipe refused without a message\n");
            abort();
        }
        return 0;
    }
    double seconds = recipe_duration(&recipe);
    if (!(seconds >= 0.0 && seconds <= 2.0)) return 0;
    std::vector<int16_t> pcm;
    if (render_recipe(&recipe, "fuzz.sfx", &pcm, error, sizeof error) == 0) {
        SfxLevels levels;
        measure_pcm(pcm.data(), pcm.size(), &levels);
    }
    return 0;
}
