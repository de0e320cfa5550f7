// soak-inputs: writes a random but plausible simulator input script, the
// same for the same arguments. Stage play is stretches of held directions
// (mostly right), bursts of jumps of mixed lengths, runs of shot taps, long
// shot holds and idle pauses; menus are taps of up and down, confirmations
// and waits. Output lines are "FRAME HELD" with increasing frames.
// Usage: soak-inputs SEED FRAMES stage|menu [FIRST_FRAME]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/demo.h"

static uint64_t state;

// xorshift64*: small, fast, and the same on every machine.
static uint32_t next_random() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (uint32_t)((state * 2685821657736338717ULL) >> 32);
}

// A number in lo..hi.
static long pick(long lo, long hi) { return lo + (long)(next_random() % (uint32_t)(hi - lo + 1)); }

static int chance(int percent) { return (int)(next_random() % 100) < percent; }

static const char* held_text(int held, char* buf) {
    int n = 0;
    for (int b = 0; b < GAME_BUTTONS; b++)
        if (held & (1 << b)) buf[n++] = BUTTON_LETTERS[b];
    if (n == 0) buf[n++] = '-';
    buf[n] = 0;
    return buf;
}

enum { L = HELD_LEFT, R = HELD_RIGHT, U = HELD_UP, D = HELD_DOWN, J = HELD_JUMP, S = HELD_SHOT };

static long frame, last_frame;
static int last_held = -1;

static void emit(int held) {
    if (frame >= last_frame || held == last_held) return;
    char buf[8];
    std::printf("%ld %s\n", frame, held_text(held, buf));
    last_held = held;
}

// Holds `held` for `frames` frames.
static void hold(int held, long frames) {
    emit(held);
    frame += frames;
}

static void stage_phrase() {
    int dir = chance(75) ? R : (chance(70) ? L : 0);
    if (chance(8)) dir |= chance(50) ? U : D;
    switch (next_random() % 6) {
    case 0:  // run
        hold(dir, pick(10, 180));
        break;
    case 1:  // a burst of jumps, short hops and full jumps mixed, maybe a double jump
        for (long n = pick(1, 5); n > 0; n--) {
            hold(dir | J, pick(1, 24));
            hold(dir, pick(1, 30));
        }
        break;
    case 2:  // a run of shot taps
        for (long n = pick(2, 10); n > 0; n--) {
            hold(dir | S, pick(1, 3));
            hold(dir, pick(2, 12));
        }
        break;
    case 3:  // a long shot hold (charge) while moving, then release
        hold(dir | S, pick(30, 200));
        hold(dir, pick(1, 10));
        break;
    case 4:  // jump and shoot together
        hold(dir | J | (chance(60) ? S : 0), pick(4, 30));
        hold(dir | (chance(50) ? S : 0), pick(1, 20));
        break;
    default:  // stand still, sometimes crouched or looking up
        hold(chance(20) ? (chance(50) ? U : D) : 0, pick(1, 90));
        break;
    }
}

static void menu_phrase() {
    switch (next_random() % 5) {
    case 0:
    case 1:  // cursor taps
        for (long n = pick(1, 4); n > 0; n--) {
            hold(chance(50) ? U : D, pick(1, 40));
            hold(0, pick(1, 20));
        }
        break;
    case 2:  // confirm with jump or shot
        hold(chance(50) ? J : S, pick(1, 8));
        hold(0, pick(1, 30));
        break;
    case 3:  // wait (attract, fades)
        hold(0, pick(30, 600));
        break;
    default:  // a stage phrase, in case a run has started
        stage_phrase();
        break;
    }
}

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: soak-inputs SEED FRAMES stage|menu [FIRST_FRAME]\n");
        return 2;
    }
    char* end = nullptr;
    unsigned long long seed = std::strtoull(argv[1], &end, 10);
    long frames = std::strtol(argv[2], nullptr, 10);
    const bool menu = std::strcmp(argv[3], "menu") == 0;
    if (*end || frames <= 0 || (!menu && std::strcmp(argv[3], "stage") != 0)) {
        std::fprintf(stderr, "soak-inputs: bad arguments\n");
        return 2;
    }
    frame = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0;
    last_frame = frame + frames;
    state = seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
    if (state == 0) state = 1;
    std::printf("# soak input, seed %llu, %s\n", seed, menu ? "menu" : "stage");
    while (frame < last_frame) {
        if (menu)
            menu_phrase();
        else
            stage_phrase();
    }
    return 0;
}
