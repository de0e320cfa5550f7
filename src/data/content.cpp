// The files of the game's content ids (content.h).
#include "data/content.h"

#include <cstdio>

#include "platform/tune.h"

void play_tune(int tune) {
    char path[32];
    std::snprintf(path, sizeof path, "data/%d.pttune", tune);
    change_tune(path);
}
