// Player shots: each kind's life and reach, the blast's radius sequence, the
// combo end of a shot that hit nothing, the full pool, and block breaking.
#include <gtest/gtest.h>

#include <cmath>

#include "actors_world.h"

using namespace actors_world;

namespace {

// One simulated frame as far as shots are concerned: shots, then effects.
void shot_frame() {
    update_shots();
    update_effects();
}

int shot_live(int slot) { return shots[slot].kind >= 0; }

}  // namespace

TEST(Shots, BlastRadiusSequence) {
    const int want[] = {40,  48,  56,  63,  70,  77,  83,  89,  95,  101, 106, 111, 116,
                        121, 126, 130, 134, 138, 142, 146, 150, 153, 156, 159, 162};
    int r = 32;
    for (int w : want) {
        r = blast_next_radius(r);
        EXPECT_EQ(r, w);
    }
    EXPECT_EQ(blast_next_radius(162), 165);
}

TEST(Shots, BlastLivesTwentySixUpdatesAndEndsTheCombo) {
    reset(200, 100);
    player.combo = 3;
    spawn_shot(SHOT_BLAST, 200.0, 100.0, 1);
    ASSERT_TRUE(shot_live(0));
    EXPECT_EQ(shots[0].radius, 32);
    int updates = 0;
    while (shot_live(0) && updates < 40) {
        EXPECT_EQ(player.combo, 3) << "combo ended early at update " << updates;
        reset_effects();  // count only this update's sparks
        update_shots();
        ++updates;
        if (updates == 1) {
            EXPECT_EQ(shots[0].radius, 40);
        }
        EXPECT_EQ(live_effects(EFFECT_RING_SPARK), shots[0].radius / 8) << "update " << updates;
    }
    EXPECT_EQ(updates, 26);
    EXPECT_EQ(shots[0].radius, 165);
    EXPECT_EQ(player.combo, 0);
    EXPECT_EQ(shot_count, 1) << "the freeing update still counts the shot";
    update_shots();
    EXPECT_EQ(shot_count, 0);
}

TEST(Shots, LastBlastUpdateBreaksNothing) {
    reset(200, 100);
    set_tile(12, 6, 230);  // centre (200, 104): 4 px from the blast centre
    spawn_shot(SHOT_BLAST, 200.0, 100.0, 0);
    shots[0].radius = 162;
    update_shots();
    EXPECT_FALSE(shot_live(0));
    EXPECT_EQ(tile(12, 6), 230);
    EXPECT_EQ(score, 0);
}

// Travelling kinds: body speed, reach, and the number of updates that read the body.
TEST(Shots, TravellingShotsFollowTheirBodyAndEndWithFourPops) {
    struct Case {
        int kind;
        double speed;
        int radius;
        int body_updates;
    } cases[] = {{SHOT_SMALL, 4, 16, 12}, {SHOT_MEDIUM, 6, 20, 18}, {SHOT_LARGE, 10, 32, 21}};
    for (const Case& k : cases) {
        reset(100, 100);
        spawn_shot(k.kind, 100.0, 100.0, 1);
        ASSERT_TRUE(shot_live(0));
        EXPECT_EQ(shots[0].radius, k.radius);
        update_effects();  // the spawning frame's effect update
        int reads = 0;
        while (true) {
            update_shots();
            if (!shot_live(0)) break;
            ++reads;
            EXPECT_DOUBLE_EQ(shots[0].x, 100.0 + k.speed * reads);
            EXPECT_EQ(shots[0].facing, 1);
            update_effects();
            ASSERT_LT(reads, 40);
        }
        EXPECT_EQ(reads, k.body_updates) << "kind " << k.kind;
        EXPECT_EQ(live_effects(EFFECT_POP), 4);
        for (const EffectSlot& e : effects)
            if (e.kind == EFFECT_POP) {
                EXPECT_NEAR(std::hypot(e.x - (100.0 + k.speed * reads), e.y - 100.0), 4.0, 1e-9);
            }
    }
}

TEST(Shots, LeftShotFacesLeft) {
    reset(300, 100);
    spawn_shot(SHOT_MEDIUM, 300.0, 100.0, 0);
    update_effects();
    update_shots();
    EXPECT_DOUBLE_EQ(shots[0].x, 294.0);
    EXPECT_EQ(shots[0].facing, 0);
}

TEST(Shots, EndingWithAnEmptyGaugeEndsTheCombo) {
    for (int gauge : {0, 640}) {
        reset(100, 100);
        player.combo = 4;
        player.gauge = gauge;
        spawn_shot(SHOT_SMALL, 100, 100, 1);
        for (int n = 0; n < 20; ++n) shot_frame();
        EXPECT_FALSE(shot_live(0));
        EXPECT_EQ(player.combo, gauge == 0 ? 0 : 4) << "gauge " << gauge;
    }
}

TEST(Shots, AbsorbedBodyEndsTheShotAtItsNextUpdate) {
    reset(100, 100);
    spawn_shot(SHOT_SMALL, 100, 100, 1);
    shot_frame();
    EffectSlot& body = effects[shots[0].trail_effect];
    body.value = 0;
    body.kind = -1;
    update_shots();
    EXPECT_FALSE(shot_live(0));
}

// A large shot fired left from the map's left edge outruns the camera's
// reach and its body is culled before it expires; the shot must still end.
TEST(Shots, CulledBodyEndsTheShot) {
    reset(168, 100);
    player.x = 15;
    spawn_shot(SHOT_LARGE, 15.0, 100.0, 0);
    int frames = 0;
    while (shot_live(0) && frames < 60) {
        shot_frame();
        ++frames;
    }
    EXPECT_FALSE(shot_live(0));
    EXPECT_LE(frames, 22);
}

TEST(Shots, FullPoolRefusesAndTheCursorRings) {
    reset();
    for (int i = 0; i < MAX_SHOTS; ++i) spawn_shot(SHOT_BLAST, 100, 100, 0);
    for (int i = 0; i < MAX_SHOTS; ++i) EXPECT_TRUE(shot_live(i));
    int cursor = shot_cursor;
    ShotSlot before[MAX_SHOTS];
    std::memcpy(before, shots, sizeof before);
    int effects_before = live_effects();
    spawn_shot(SHOT_SMALL, 50, 50, 1);
    EXPECT_EQ(std::memcmp(before, shots, sizeof before), 0);
    EXPECT_EQ(shot_cursor, cursor);
    EXPECT_EQ(live_effects(), effects_before);
    update_shots();
    EXPECT_EQ(shot_count, MAX_SHOTS);
}

TEST(Shots, BlastKeepsTheFacingOfTheSlotsLastShot) {
    reset(100, 100);
    spawn_shot(SHOT_SMALL, 100, 100, 1);
    shot_frame();
    EXPECT_EQ(shots[0].facing, 1);
    effects[shots[0].trail_effect].value = 0;
    update_shots();
    ASSERT_FALSE(shot_live(0));
    spawn_shot(SHOT_BLAST, 100, 100, 0);
    EXPECT_EQ(shots[0].facing, 1);
}

// --- block breaking ---

TEST(BreakBlocks, TileValuesAndTheStrictCircle) {
    struct Case {
        int value;
        int dist;  // from the circle's centre to the tile's centre, along x
        int r;
        bool breaks;
        // clang-format off
    } cases[] = {
        {223, 0, 16, false}, {224, 0, 16, true},   {65535, 0, 16, true},
        {230, 16, 16, false}, {230, 15, 16, true}, {230, 32, 32, false}, {230, 31, 32, true},
    };
    // clang-format on
    for (const Case& k : cases) {
        reset(200, 100);
        set_tile(10, 5, k.value);  // centre (168, 88)
        clear_sound_requests();
        break_blocks(168 - k.dist, 88, k.r);
        EXPECT_EQ(tile(10, 5) == 0, k.breaks) << k.value << " at " << k.dist;
        EXPECT_EQ(score, k.breaks ? 20 : 0);
        EXPECT_EQ(sound_request[15], k.breaks ? 1 : 0);
        EXPECT_EQ(live_effects(EFFECT_DEBRIS), k.breaks ? 4 : 0);
        EXPECT_EQ(live_effects(EFFECT_BLOCK_DUST), k.breaks ? 2 : 0);
    }
}

TEST(BreakBlocks, ThreeTilesInOneCall) {
    reset(200, 100);
    for (int c = 9; c <= 11; ++c) set_tile(c, 5, 240);
    set_tile(10, 4, 100);  // a one-way tile stays
    break_blocks(168, 88, 20);
    for (int c = 9; c <= 11; ++c) EXPECT_EQ(tile(c, 5), 0);
    EXPECT_EQ(tile(10, 4), 100);
    EXPECT_EQ(score, 60);
    EXPECT_EQ(live_effects(EFFECT_DEBRIS), 12);
    EXPECT_EQ(live_effects(EFFECT_BLOCK_DUST), 6);
    EXPECT_EQ(sound_pan[15], (168 - 200) / 2);
}

// Debris of one tile: quarters, direction by quarter, and vy drawn before vx.
TEST(BreakBlocks, DebrisPiecesAndDrawOrder) {
    reset(200, 100);
    set_tile(10, 5, 224);
    seed_random(777);
    uint32_t before = random_state;
    break_blocks(168, 88, 16);
    random_state = before;
    const double px[4] = {164, 172, 164, 172}, py[4] = {84, 84, 92, 92};
    const double bvx[4] = {-1, 1, -1, 1}, bvy[4] = {-2, -2, -1, -1};
    for (int i = 0; i < 4; ++i) {
        double vy = random_range(-1.4, 1.4) + bvy[i];
        double vx = random_range(-1.4, 1.4) + bvx[i];
        EXPECT_EQ(effects[i].kind, EFFECT_DEBRIS);
        EXPECT_DOUBLE_EQ(effects[i].x, px[i]);
        EXPECT_DOUBLE_EQ(effects[i].y, py[i]);
        EXPECT_DOUBLE_EQ(effects[i].vx, vx);
        EXPECT_DOUBLE_EQ(effects[i].vy, vy);
    }
    EXPECT_EQ(effects[4].kind, EFFECT_BLOCK_DUST);
}

TEST(BreakBlocks, ClampedToTheMap) {
    reset(200, 100);
    set_tile(0, 0, 250);
    set_tile(63, 18, 250);
    break_blocks(-20, -20, 60);   // reaches tile (0, 0) from outside the map
    break_blocks(1040, 320, 60);  // past the right and bottom edges
    EXPECT_EQ(tile(0, 0), 0);
    EXPECT_EQ(tile(63, 18), 0);
    // A map whose size exceeds the tile array reads and writes only the array:
    // the entries behind it, all "breakable" values here, stay as they are.
    std::memset(current_stage.entries, 0xff, sizeof current_stage.entries);
    current_stage.entry_count = -1;
    current_stage.width = 200;
    current_stage.height = 200;
    score = 0;
    break_blocks(3000, 3000, 160);
    current_stage.width = 0;
    break_blocks(100, 100, 160);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(current_stage.entry_count, -1);
    EXPECT_EQ(current_stage.entries[255].y, -1);
}

TEST(BreakBlocks, TravellingShotBreaksAlongItsPath) {
    reset(100, 88);
    set_tile(9, 5, 224);  // centre (152, 88)
    spawn_shot(SHOT_SMALL, 100, 88, 1);
    for (int n = 0; n < 14; ++n) shot_frame();
    EXPECT_EQ(tile(9, 5), 0);
    EXPECT_EQ(score, 20);
}
