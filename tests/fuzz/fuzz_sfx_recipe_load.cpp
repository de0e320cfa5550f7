// Fuzz target, fast: the sound-effect recipe reader alone. A refused recipe
// has a one-line message naming the file and line; an accepted one a finite,
// non-negative length. Nothing is synthesised (fuzz_sfx_recipe renders).
#include "fuzz_recipe.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static SfxRecipe recipe;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char error[SFX_ERROR_SIZE];
    if (fuzz_parse_recipe(data, size, &recipe, error) != 0) {
        if (strncmp(error, "fuzz.sfx:", 9) != 0 || strchr(error, '\n')) {
            fprintf(stderr, "fuzz: refusal is not one line naming the file: %s\n", error);
            abort();
        }
        return 0;
    }
    double seconds = recipe_duration(&recipe);
    if (!(isfinite(seconds) && seconds >= 0.0)) {
        fprintf(stderr, "fuzz: accepted recipe of length %g s\n", seconds);
        abort();
    }
    return 0;
}
