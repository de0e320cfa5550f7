// Shared by the sound-effect recipe fuzz targets: the input read as the
// recipe file "fuzz.sfx".
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

#include "sfx_recipe.h"

// parse_recipe on the input bytes (the reader wants a terminated string);
// its result, with the refusal's message in error (empty before the call).
inline int fuzz_parse_recipe(const uint8_t* data, size_t size, SfxRecipe* recipe, char (&error)[SFX_ERROR_SIZE]) {
    const std::string text((const char*)data, size);
    error[0] = 0;
    return parse_recipe(text.c_str(), "fuzz.sfx", recipe, error, sizeof error);
}
