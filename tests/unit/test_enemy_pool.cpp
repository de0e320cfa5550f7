// Enemy pool: ring allocation, the full pool, spawn defaults over an old
// occupant, the second step of an actor spawned into a higher slot, and the
// solid boxes of solid actors.
#include <gtest/gtest.h>

#include "actors_world.h"

using namespace actors_world;

namespace {
// A kind without a behaviour (the kind table's first number without a row):
// only the common step touches it.
const int INERT = kind_without_row(0);
}  // namespace

TEST(EnemyPool, RingAllocationInOrderAndWrap) {
    reset();
    for (int i = 0; i < ENEMY_SLOTS; ++i) {
        spawn_enemy(INERT, 10.0 * i, 0, 0, 0, 0, 0);
        EXPECT_EQ(enemy_cursor, i);
        EXPECT_DOUBLE_EQ(enemies[i].x, 10.0 * i);
    }
    enemies[0].kind = -1;
    spawn_enemy(INERT, -5, 0, 0, 0, 0, 0);
    EXPECT_EQ(enemy_cursor, 0);
    EXPECT_DOUBLE_EQ(enemies[0].x, -5);
}

TEST(EnemyPool, FullPoolChangesNothing) {
    reset();
    for (int i = 0; i < ENEMY_SLOTS; ++i) spawn_enemy(INERT, i, 0, 0, 0, 0, 0);
    enemy_cursor = 40;
    static EnemySlot before[ENEMY_SLOTS];
    std::memcpy(before, enemies, sizeof before);
    spawn_enemy(EK_WALKER, 1, 2, 3, 4, 1, 1);
    EXPECT_EQ(enemy_cursor, 40);
    EXPECT_EQ(std::memcmp(before, enemies, sizeof before), 0);
}

TEST(EnemyPool, SearchStartsAtTheCursor) {
    reset();
    for (int i = 0; i < ENEMY_SLOTS; ++i) spawn_enemy(INERT, i, 0, 0, 0, 0, 0);
    // Cursor on live slot 9, slot 5 freed, 10 onwards live: only 5 is left.
    enemy_cursor = 9;
    enemies[5].kind = -1;
    spawn_enemy(INERT, 555, 0, 0, 0, 0, 0);
    EXPECT_EQ(enemy_cursor, 5);
    // With slot 20 free as well, the search from 9 finds 20 before 5.
    enemy_cursor = 9;
    enemies[5].kind = -1;
    enemies[20].kind = -1;
    spawn_enemy(INERT, 2020, 0, 0, 0, 0, 0);
    EXPECT_EQ(enemy_cursor, 20);
    // The cursor's own slot, freed, is taken again.
    enemies[20].kind = -1;
    spawn_enemy(INERT, 2021, 0, 0, 0, 0, 0);
    EXPECT_EQ(enemy_cursor, 20);
    EXPECT_DOUBLE_EQ(enemies[20].x, 2021);
}

TEST(EnemyPool, SpawnClearsWhatTheSlotsLastActorLeft) {
    reset();
    EnemySlot& e = enemies[0];
    std::memset(&e, 0x5a, sizeof e);
    e.kind = -1;
    spawn_enemy(INERT, 30, 40, 1.5, -2.5, 1, 0);
    EXPECT_EQ(e.kind, INERT);
    EXPECT_EQ(e.timer, 1) << "the first step ran";
    EXPECT_DOUBLE_EQ(e.prev_x, 30);
    EXPECT_DOUBLE_EQ(e.prev_y, 40);
    EXPECT_DOUBLE_EQ(e.vx, 1.5);
    EXPECT_DOUBLE_EQ(e.vy, -2.5);
    EXPECT_EQ(e.facing, 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(e.iwork[i], 0);
        EXPECT_EQ(e.dwork[i], 0.0);
    }
    EXPECT_EQ(e.box_w, 16.0);
    EXPECT_EQ(e.hp, 0);
    EXPECT_EQ(e.dying, 0);
    EXPECT_EQ(e.collide_flags, -1);
    EXPECT_EQ(e.hurts_player, 1);
    EXPECT_EQ(e.shot_response, 0);
    EXPECT_EQ(e.solid, 0);
    EXPECT_EQ(e.absorb_level, -1);
    EXPECT_EQ(e.fall_removal, 1);
    EXPECT_EQ(e.role, 0);
    EXPECT_EQ(e.src_w, 0) << "a kind without a look shows nothing, not the old picture";
}

// A shelled walker with one hit taken sheds during update_enemies; its shell
// is spawned into the next free slot from the cursor.
TEST(EnemyPool, SpawnIntoAHigherSlotIsSteppedTwiceInThatPass) {
    for (int higher = 0; higher < 2; ++higher) {
        reset(400, 200);
        spawn_enemy(EK_SHELLED, 400, 200, 0, 0, 0, 0);  // wakes at once beside the camera
        int walker = enemy_cursor;
        ASSERT_EQ(walker, 0);
        if (!higher) {
            // Walker in slot 10, everything after it live and the cursor on
            // the last slot: the shell's search wraps round to slot 0.
            enemies[10] = enemies[0];
            enemies[0].kind = -1;
            enemy_cursor = 11;
            for (int i = 11; i < ENEMY_SLOTS; ++i) spawn_enemy(INERT, 5000, 0, 0, 0, 0, 0);
            ASSERT_EQ(enemy_cursor, 127);
            walker = 10;
        }
        enemies[walker].hp = 1;
        update_enemies();
        int shell = -1;
        for (int i = 0; i < ENEMY_SLOTS; ++i)
            if (enemies[i].kind == EK_SHELL) shell = i;
        ASSERT_GE(shell, 0);
        EXPECT_EQ(enemies[walker].kind, EK_BARE);
        if (higher) {
            EXPECT_GT(shell, walker);
            EXPECT_EQ(enemies[shell].timer, 2) << "first step in spawn_enemy, second later in the pass";
        } else {
            EXPECT_LT(shell, walker);
            EXPECT_EQ(enemies[shell].timer, 1);
        }
    }
}

TEST(EnemyPool, SolidBoxesOfLiveSolidActorsOnly) {
    reset(400, 200);
    EnemySlot& a = place_target(3, 100, 50, 0);
    a.solid = 1;
    a.solid_flags = BOX_REPEL_Y6;
    a.prev_x = 99;
    a.prev_y = 48;
    a.box_w = 32;
    a.box_h = 12;
    EnemySlot& b = place_target(4, 200, 50, 0);
    b.solid = 1;
    b.dying = 1;
    place_target(5, 300, 50, 0);  // not solid
    clear_solid_boxes();
    register_enemy_boxes();
    ASSERT_EQ(solid_box_count, 1);
    const SolidBox& box = solid_boxes[0];
    EXPECT_DOUBLE_EQ(box.x, 100);
    EXPECT_DOUBLE_EQ(box.prev_x, 99);
    EXPECT_DOUBLE_EQ(box.prev_y, 48);
    EXPECT_DOUBLE_EQ(box.width, 32);
    EXPECT_DOUBLE_EQ(box.height, 12);
    EXPECT_EQ(box.push_flags, BOX_REPEL_Y6);
    EXPECT_EQ(box.contact, &a.iwork[TOUCH_BITS]);
}

TEST(EnemyPool, UpdateStepsEveryLiveSlotOnce) {
    reset(400, 200);
    for (int i = 0; i < 5; ++i) spawn_enemy(INERT, 400, 200, 0, 0, 0, 0);
    enemies[2].kind = -1;
    update_enemies();
    for (int i = 0; i < 5; ++i)
        if (i != 2) {
            EXPECT_EQ(enemies[i].timer, 2);
        }
    EXPECT_EQ(enemies[2].timer, 1);
}
