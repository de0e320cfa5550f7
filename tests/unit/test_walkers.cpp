// Walkers, the shelled walker and its shell, the hopper.
#include "actors_world.h"

#include "stage/actors/objects.h"
#include "stage/actors/walkers.h"

using namespace actors_world;

namespace {

class Walkers : public ActorsWorld {};

struct StartCase {
    int kind;
    int facing;
    int from_map;
    double vx;
    double y;  // placed at y = 152
};

TEST_F(Walkers, FirstStepWalksTheWayItFacesAndStandsOnItsSpot) {
    // clang-format off
    const StartCase cases[] = {
        {EK_WALKER, 0, 1, -0.5, 152 + 8 - 24},   // 48 px box: feet 8 px below the spot
        {EK_WALKER, 1, 0, 0.5, 152},             // not from the map: stays where it is put
        {EK_SHELLED, 0, 1, -0.2, 152 + 8 - 18},
        {EK_BARE, 1, 1, 0.3, 152 + 8 - 18},
        {EK_HOPPER, 0, 1, -0.4, 152 + 8 - 16},
    };
    // clang-format on
    for (const StartCase& k : cases) {
        reset_enemies();
        int s = spawn(k.kind, 300, 152, k.facing, k.from_map);
        SCOPED_TRACE(k.kind);
        EXPECT_DOUBLE_EQ(enemies[s].vx, k.vx);
        EXPECT_DOUBLE_EQ(enemies[s].y, k.y);
        EXPECT_EQ(enemies[s].timer, 1);
    }
}

// A shelled walker heading right (vx 0.2, facing 1) on a floor that ends at x = 160.
struct LedgeCase {
    const char* what;
    double x;
    int hit_y;
    int gap_only;  // 1: column 10 is missing but column 11 holds the floor again
    int one_way;   // 1: column 10 is a one-way platform instead of empty
    bool turns;
};

TEST_F(Walkers, ShelledWalkerTurnsBeforeALedgeOnlyWhenBothProbesAreEmpty) {
    const LedgeCase cases[] = {
        {"near probe still on the floor", 157.9, 1, 0, 0, false},
        {"both probes past the ledge", 158.0, 1, 0, 0, true},
        {"in the air", 158.0, 0, 0, 0, false},
        {"one-tile gap: far probe on the floor again", 162.0, 1, 1, 0, false},
        {"a one-way tile ahead is ground", 158.0, 1, 0, 1, false},
    };
    for (const LedgeCase& k : cases) {
        SetUp();
        for (int c = 10; c < MAP_W; ++c) set_tile(c, FLOOR_ROW, 0);
        if (k.gap_only)
            for (int c = 11; c < MAP_W; ++c) set_tile(c, FLOOR_ROW, 128);
        if (k.one_way) set_tile(10, FLOOR_ROW, 100);
        int s = spawn(EK_SHELLED, k.x, FLOOR_TOP - 18, 1);
        EnemySlot& e = enemies[s];
        e.active = 1;
        e.x = k.x;
        EnemyStepContext c = contact(s, 0, k.hit_y);
        step_shelled(e, c);
        SCOPED_TRACE(k.what);
        EXPECT_DOUBLE_EQ(e.vx, k.turns ? -0.2 : 0.2);
        EXPECT_EQ(e.facing, k.turns ? 0 : 1);
    }
}

TEST_F(Walkers, WallsTurnEveryWalkerAndTheHopper) {
    const int kinds[] = {EK_WALKER, EK_SHELLED, EK_BARE, EK_HOPPER};
    for (int kind : kinds) {
        reset_enemies();
        int s = spawn(kind, 300, 100, 1);
        EnemySlot& e = enemies[s];
        e.active = 1;
        double before = e.vx;
        EnemyStepContext c = contact(s, 1, 0);
        switch (kind) {
        case EK_WALKER: step_walker(e, c); break;
        case EK_SHELLED: step_shelled(e, c); break;
        case EK_BARE: step_bare(e, c); break;
        default: step_hopper(e, c); break;
        }
        SCOPED_TRACE(kind);
        EXPECT_DOUBLE_EQ(e.vx, -before);
        EXPECT_EQ(e.facing, 0);
    }
}

TEST_F(Walkers, TallWalkerWalksOffALedgeAndFalls) {
    for (int c = 10; c < MAP_W; ++c) set_tile(c, FLOOR_ROW, 0);
    camera.x = 200;
    int s = spawn(EK_WALKER, 150, FLOOR_TOP - 8, 1, 1);  // feet on the floor, walking right
    EnemySlot& e = enemies[s];
    int frames = 0;
    while (e.x < 175 && frames < 200) {
        world_frame();
        ++frames;
        ASSERT_DOUBLE_EQ(e.vx, 0.5) << "it never turns at the ledge";
    }
    // Past the ledge (its 20 px box clear of column 9): nothing holds it any more.
    double vy0 = e.vy;
    world_frame();
    world_frame();
    EXPECT_NEAR(e.vy - vy0, 2 * 0.14, 1e-12);
    EXPECT_GT(e.y, FLOOR_TOP - 24);
}

TEST_F(Walkers, SmallShotIsStoppedAndTheWalkerShedsItsShellTowardsTheCat) {
    player.x = 100;  // the cat is on the left, the walker heads right
    player.y = 40;
    int s = spawn(EK_SHELLED, 250, FLOOR_TOP - 18, 1);
    EnemySlot& e = enemies[s];
    e.active = 1;
    world_frame();
    ASSERT_EQ(e.kind, EK_SHELLED);
    int shot = fire(SHOT_SMALL, e.x + 4, e.y, 0);
    int body = shots[shot].trail_effect;
    clear_sound_requests();
    enemy_step(s, 0);
    // The shot's body is taken away: the shot ends at its next update.
    EXPECT_EQ(effects[body].kind, -1);
    EXPECT_EQ(live_effects(EFFECT_HIT_SPARK), 4);
    EXPECT_EQ(e.hp, 1);
    // Shed in the same step: towards the cat, the shell flies off the other way.
    EXPECT_EQ(e.kind, EK_BARE);
    EXPECT_EQ(e.facing, 0);
    EXPECT_DOUBLE_EQ(e.vx, -0.2);
    EXPECT_EQ(e.timer, 0);
    EXPECT_EQ(sound_request[16], 1);
    int shell = slot_of_kind(EK_SHELL);
    ASSERT_GE(shell, 0);
    EXPECT_EQ(enemies[shell].dying, 1);
    EXPECT_GT(enemies[shell].vx, 0.0);
    EXPECT_LT(enemies[shell].vy, -2.0);
    EXPECT_EQ(score, 0) << "shedding is no kill";
    // Next step: the bare walker's first, at 0.3 towards the cat, one hit left.
    enemy_step(s, 0);
    EXPECT_EQ(e.kind, EK_BARE);
    EXPECT_DOUBLE_EQ(e.vx, -0.3);
    EXPECT_EQ(e.hp, 1);
    EXPECT_EQ(e.fever_trigger, 0);
    EXPECT_EQ(e.src_y, 192);
}

TEST_F(Walkers, AbsorbLevelStopsSmallAndMediumShotsButALargeOnePassesAndKills) {
    struct Case {
        int shot_kind;
        bool stopped;
        int hp_after;
    };
    const Case cases[] = {{SHOT_SMALL, true, 1}, {SHOT_MEDIUM, true, 1}, {SHOT_LARGE, false, 0}};
    for (const Case& k : cases) {
        SetUp();
        int s = spawn(EK_SHELLED, 250, FLOOR_TOP - 18, 0);
        enemies[s].active = 1;
        enemies[s].timer = 5;
        int shot = fire(k.shot_kind, 250, FLOOR_TOP - 18, 1);
        int body = shots[shot].trail_effect;
        enemy_step(s, 0);
        SCOPED_TRACE(k.shot_kind);
        EXPECT_EQ(effects[body].value == SHOT_MARKER, !k.stopped);
        EXPECT_EQ(enemies[s].hp, k.hp_after);
        if (k.shot_kind == SHOT_LARGE) {
            EXPECT_EQ(enemies[s].dying, 1) << "killed outright, shell and all";
            EXPECT_EQ(enemies[s].kind, EK_SHELLED);
            EXPECT_EQ(live_enemies(EK_SHELL), 0);
            EXPECT_EQ(score, 400);
        }
    }
}

TEST_F(Walkers, ShellIsBornDyingAndFliesAgainstItsFacing) {
    int s = spawn(EK_SHELL, 300, 100, 1);
    EnemySlot& e = enemies[s];
    EXPECT_EQ(e.dying, 1);
    EXPECT_LE(e.vx, -2.0);
    EXPECT_GT(e.vx, -6.0);
    double vy = e.vy;
    int shot = fire(SHOT_LARGE, e.x, e.y, 1);
    int body = shots[shot].trail_effect;
    world_frame();
    EXPECT_NEAR(e.vy, vy + 0.2, 1e-12);
    EXPECT_EQ(effects[body].value, SHOT_MARKER) << "a shell is never shot";
    EXPECT_EQ(score, 0);
}

TEST_F(Walkers, HopperHopsOffGroundAndStopsAtCeilings) {
    int s = spawn(EK_HOPPER, 300, 100, 0);
    EnemySlot& e = enemies[s];
    e.active = 1;
    e.vy = 2.0;
    EnemyStepContext land = contact(s, 0, 1, 0.0, 0.0);
    step_hopper(e, land);
    EXPECT_DOUBLE_EQ(e.vy, -4.0 + 0.14);
    EXPECT_EQ(e.frame, 1) << "frame chosen before the hop, while coming down";
    EnemyStepContext ceiling = contact(s, 0, -1, 0.0, 0.0);
    step_hopper(e, ceiling);
    EXPECT_DOUBLE_EQ(e.vy, 0.14);
    EXPECT_EQ(e.frame, 0);
}

TEST_F(Walkers, HopperLandingOnASpringHopsAsFromTheGround) {
    camera.x = 200;
    int spring = spawn(EK_SPRING, 200, FLOOR_TOP - 6);
    int s = spawn(EK_HOPPER, 200, 100, 0);
    EnemySlot& h = enemies[s];
    h.vx = 0.0;
    int landed_frame = -1;
    for (int f = 0; f < 60 && landed_frame < 0; ++f) {
        world_frame();
        if (h.vy < 0) landed_frame = f;
    }
    ASSERT_GE(landed_frame, 0);
    // On the spring's top (148), not on the floor (160): its own -4.0 replaced
    // the spring's throw of -3, then gravity.
    EXPECT_DOUBLE_EQ(h.y, FLOOR_TOP - 12 - 16);
    EXPECT_DOUBLE_EQ(h.vy, -3.86);
    world_frame();
    EXPECT_EQ(enemies[spring].iwork[SPRING_BOUNCE], 3);
    EXPECT_EQ(enemies[spring].frame, 1);
    EXPECT_EQ(sound_request[18], 1);
}

TEST_F(Walkers, KillingAShelledWalkerWhilePoweredStartsFever) {
    struct Case {
        const char* what;
        int kind;
        int power_before;
        int power_after;
        bool dark_flash;
    };
    const Case cases[] = {
        {"shelled, powered: fever", EK_SHELLED, 1, 2, true},
        // The large shot refills the gauge first, which powers the cat, then fever.
        {"shelled, not powered", EK_SHELLED, 0, 2, true},
        {"shelled, already in fever", EK_SHELLED, 2, 2, false},
        {"bare walker has no trigger", EK_BARE, 1, 1, false},
        {"tall walker has no trigger", EK_WALKER, 1, 1, false},
    };
    for (const Case& k : cases) {
        SetUp();
        player.power_level = k.power_before;
        int s = spawn(k.kind, 250, FLOOR_TOP - 18);
        enemies[s].timer = 5;
        fire(SHOT_LARGE, 250, FLOOR_TOP - 18, 1);
        enemy_step(s, 0);
        SCOPED_TRACE(k.what);
        ASSERT_EQ(enemies[s].dying, 1);
        EXPECT_EQ(player.power_level, k.power_after);
        EXPECT_EQ(flash_alpha == 255 && flash_dark != 0, k.dark_flash);
    }
}

}  // namespace
