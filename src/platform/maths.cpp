// Small numeric helpers shared by the game's rules.
#include "platform/maths.h"

int sign(double x) {
    if (x > 0.0) return 1;
    if (x < 0.0) return -1;
    return 0;
}
