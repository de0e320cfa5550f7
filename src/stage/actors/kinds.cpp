// The kind table, one row per actor kind with a behaviour, and the dispatch
// from a kind's way of moving to its routine.
#include "stage/actors/kinds.h"

#include <cstring>

#include "stage/actors/boss.h"
#include "stage/actors/enemy_pool.h"
#include "stage/actors/flyers.h"
#include "stage/actors/goal.h"
#include "stage/actors/objects.h"
#include "stage/actors/walkers.h"
#include "stage/collision.h"

// The collide column holds COLLIDE_* bits (6: solid boxes and one-way tiles;
// 4: one-way tiles only; -1: no collision). Each row's second line is the
// numbers of its way of moving: walk {speed, gravity, frame period}, swing
// {amplitude, rate}, boss {collide after rise, accel x, y, limit x, y, first
// attack, attack period}.
// clang-format off
const KindRow kind_table[] = {
    // kind, name, sketch, look {src_x, src_y, src_w, src_h, frames}, box_w, box_h, rules {hp, shot_response,
    // absorb_level, hurts_player, solid, solid_flags, collide_flags, active_at_once, fall_removal, fever_trigger,
    // role}, move, motion {walk, swing, boss}
    // kind               name             sk     x    y   w   h fr   bw  bh     hp  shot   abs  hurt   sol   solid_flags   col   act  fall   fev  role   move
    {EK_WALKER,        "walker",        'w', {  0,   0, 24, 48, 4}, 20, 48, {   0,    1, KEEP, KEEP, KEEP,         KEEP,    6, KEEP, KEEP, KEEP, KEEP}, MOVE_WALKER,
                       {{0.5, 0.14, 6}, {}, {}}},
    {EK_SHELLED,       "shelled",       's', {  0, 156, 36, 36, 2}, 28, 36, {   2,    1,    1, KEEP, KEEP,         KEEP,    6, KEEP, KEEP,    1, KEEP}, MOVE_SHELLED,
                       {{0.2, 0.16, 12}, {}, {}}},
    {EK_BARE,          "bare",          0,   {  0, 192, 36, 36, 2}, 28, 36, {   1,    1, KEEP, KEEP, KEEP,         KEEP,    6, KEEP, KEEP,    0, KEEP}, MOVE_BARE,
                       {{0.3, 0.16, 12}, {}, {}}},
    {EK_SHELL,         nullptr,         0,   { 72, 156, 36, 36, 1}, 28, 36, {   0, KEEP, KEEP, KEEP, KEEP,         KEEP, KEEP, KEEP, KEEP, KEEP, KEEP}, MOVE_SHELL,
                       {}},
    {EK_FEVER_FLYER,   nullptr,         0,   {  0, 192, 36, 36, 2}, 28, 36, {   1,    1, KEEP, KEEP, KEEP,         KEEP,   -1,    1, KEEP, KEEP, KEEP}, MOVE_FEVER_FLYER,
                       {}},
    {EK_BOBBER,        "bobber",        'o', {144,   0, 32, 32, 1}, 28, 28, {   0,    1, KEEP, KEEP, KEEP,         KEEP,   -1, KEEP, KEEP, KEEP, KEEP}, MOVE_BOBBER,
                       {{}, {16.0, 0.04}, {}}},   // about 157 frames a swing
    {EK_WIDE_BOBBER,   "wide_bobber",   'O', {176,   0, 32, 32, 1}, 28, 28, {   0,    1, KEEP, KEEP, KEEP,         KEEP,   -1, KEEP, KEEP, KEEP, KEEP}, MOVE_BOBBER,
                       {{}, {64.0, 0.024}, {}}},  // about 262 frames
    {EK_SPRING,        "spring",        'j', {  0,  48, 32, 24, 6}, 32, 12, {   0, KEEP, KEEP,    0,    1, BOX_REPEL_Y3, KEEP,    1,    0, KEEP, KEEP}, MOVE_SPRING,
                       {}},
    {EK_HIGH_SPRING,   "high_spring",   'J', {  0,  72, 32, 24, 6}, 32, 12, {   0, KEEP, KEEP,    0,    1, BOX_REPEL_Y6, KEEP,    1,    0, KEEP, KEEP}, MOVE_SPRING,
                       {}},
    {EK_BLOCK_A,       "block_a",       'X', {112, 112, 48, 48, 1}, 48, 48, {   2,    1, KEEP,    0,    1,            0, KEEP,    1,    0, KEEP, KEEP}, MOVE_HARD_BLOCK,
                       {}},
    {EK_BLOCK_B,       "block_b",       'Y', {160, 112, 48, 48, 1}, 48, 48, {   2,    1, KEEP,    0,    1,            0, KEEP,    1,    0, KEEP, KEEP}, MOVE_HARD_BLOCK,
                       {}},
    {EK_BONUS_BLOCK,   "bonus_block",   'Z', {208, 112, 48, 48, 1}, 48, 48, {   2,    1, KEEP,    0,    1,            0, KEEP,    1,    0, KEEP,    2}, MOVE_HARD_BLOCK,
                       {}},
    {EK_GOAL,          "goal",          'G', { 64,  96, 16, 16, 2}, 16, 16, {   0,    2, KEEP,    0, KEEP,         KEEP,    6, KEEP,    0, KEEP, KEEP}, MOVE_GOAL,
                       {}},
    {EK_EXIT_RIDE,     nullptr,         0,   { 96,   0, 48, 48, 1}, 48, 48, {   0, KEEP, KEEP,    0, KEEP,         KEEP,   -1, KEEP,    0, KEEP, KEEP}, MOVE_EXIT_RIDE,
                       {}},
    {EK_LIFT,          "lift",          'L', {  0,  96, 64, 16, 1}, 64, 16, {   0, KEEP, KEEP,    0,    1,            0, KEEP,    1,    0, KEEP, KEEP}, MOVE_LIFT,
                       {}},
    {EK_HOPPER,        "hopper",        'h', {112, 160, 32, 32, 2}, 28, 32, {   0,    1, KEEP, KEEP, KEEP,         KEEP,    6, KEEP, KEEP, KEEP, KEEP}, MOVE_HOPPER,
                       {{0.4, 0.14, 0}, {}, {}}},
    {EK_CHASER,        "chaser",        'c', {112, 192, 32, 32, 2}, 28, 28, {   0,    1, KEEP, KEEP, KEEP,         KEEP,    6, KEEP, KEEP, KEEP, KEEP}, MOVE_CHASER,
                       {}},
    {EK_HAZARD,        "hazard",        '^', {112, 224, 16, 16, 1}, 16, 16, {   0, KEEP, KEEP,    1, KEEP,         KEEP, KEEP,    1,    0, KEEP, KEEP}, MOVE_FIXED,
                       {}},
    {EK_BOSS,          "boss",          'K', {  0, 240, 80, 80, 3}, 64, 64, {  20,    1,    3,    1, KEEP,         KEEP,   -1,    1,    0, KEEP,    1}, MOVE_BOSS,
                       {{}, {}, {-1, 0.02, 0.03, 1.2, 2.0, 120, 240}}},
    {EK_BOSS_SUMMONER, "boss_summoner", 0,   {  0, 320, 80, 80, 3}, 64, 64, {  20,    1,    3,    1, KEEP,         KEEP,   -1,    1,    0, KEEP,    1}, MOVE_BOSS,
                       {{}, {}, {COLLIDE_SOLID_BOXES | COLLIDE_ONE_WAY, 0.02, 0.03, 0.8, 2.0, 120, 60}}},
    {EK_BOSS_BULLET,   nullptr,         0,   {128, 224, 16, 16, 1}, 16, 16, {   0,    1, KEEP, KEEP, KEEP,         KEEP,   -1,    1, KEEP, KEEP, KEEP}, MOVE_BOSS_BULLET,
                       {}},
    {EK_TREASURE_A,    "treasure_a",    '1', {208,   0, 16, 16, 1}, 16, 16, {   0,    2, KEEP,    0, KEEP,         KEEP,    4, KEEP,    0, KEEP, KEEP}, MOVE_TREASURE,
                       {}},
    {EK_TREASURE_B,    "treasure_b",    '2', {224,   0, 16, 16, 1}, 16, 16, {   0,    2, KEEP,    0, KEEP,         KEEP,    4, KEEP,    0, KEEP, KEEP}, MOVE_TREASURE,
                       {}},
    {EK_TREASURE_C,    "treasure_c",    '3', {208,  16, 16, 16, 1}, 16, 16, {   0,    2, KEEP,    0, KEEP,         KEEP,    4, KEEP,    0, KEEP, KEEP}, MOVE_TREASURE,
                       {}},
    {EK_TREASURE_D,    "treasure_d",    '4', {224,  16, 16, 16, 1}, 16, 16, {   0,    2, KEEP,    0, KEEP,         KEEP,    4, KEEP,    0, KEEP, KEEP}, MOVE_TREASURE,
                       {}},
};
// clang-format on
const int kind_count = (int)(sizeof kind_table / sizeof kind_table[0]);

// Searches by the kind field, not by index, because the numbers have gaps: EK_SPRING is 10 but
// sits at index 7, so kind_table[kind] would give the wrong row or run past the end. The pointer
// leads into the constant table, so it stays valid for the whole run, even after the actor's own
// kind changes; step_shelled relies on that.
const KindRow* find_kind(int kind) {
    for (int i = 0; i < kind_count; i++)
        if (kind_table[i].kind == kind) return &kind_table[i];
    // Also the answer for kind -1, which a taken goal or treasure is given, so callers must test
    // for null unless they already run on behalf of a row.
    return nullptr;
}

int kind_has_behaviour(int kind) { return find_kind(kind) != nullptr ? 1 : 0; }

// The match is exact and case-sensitive. `name` must not be null, since strcmp reads it. Rows with
// a null name, such as EK_SHELL, are passed over before the compare and can't be found this way.
const KindRow* find_kind_named(const char* name) {
    for (int i = 0; i < kind_count; i++)
        if (kind_table[i].name && std::strcmp(kind_table[i].name, name) == 0) return &kind_table[i];
    return nullptr;
}

// n goes down only at numbers without a row, because && skips the decrement for the others. Rows
// fill 0..6 and 10..14, so n = 0, 1, 2 give 7, 8, 9 and n = 3 gives 15. n must be 0 or more: a
// negative count moves away from 0. The loop needs no upper bound because the table is finite.
int kind_without_row(int n) {
    for (int kind = 0;; kind++)
        if (!find_kind(kind) && n-- == 0) return kind;
}

// Judges from the row alone, without an actor. The walker passes (shot response 1, the other two
// KEEP); a hard block fails because it doesn't hurt, the boss because its role is 1, and the
// hazard because its shot response is KEEP. A kind without a row is no foe.
int kind_is_plain_foe(int kind) {
    const KindRow* row = find_kind(kind);
    if (!row) return 0;
    // KEEP leaves the spawn default: shots pass, touching hurts, a plain kill.
    const KindRules& r = row->rules;
    // KEEP is INT_MIN, so it has to be turned into the default before the tests below; left as it
    // is, a KEEP role would fail role == 0. The defaults written here must stay equal to those a
    // new slot gets.
    const int shot_response = r.shot_response == KEEP ? 0 : r.shot_response;
    const int hurts = r.hurts_player == KEEP ? 1 : r.hurts_player;
    const int role = r.role == KEEP ? 0 : r.role;
    return shot_response == 1 && hurts != 0 && role == 0 ? 1 : 0;
}

// Only KEEP means "leave alone". 0 and -1 are real values and are written: the bobbers'
// collide_flags of -1 turns collision off.
static void set_unless_keep(int& field, int value) {
    if (value != KEEP) field = value;
}

// Look and box are overwritten each time, rules only where the row has a value. So when a shelled
// walker turns bare in place, fever_trigger goes from 1 to 0 by the bare row, while absorb_level
// stays at the shelled row's 1. Frame count and motion numbers are not copied; the behaviours read
// them from the row.
void apply_kind_setup(EnemySlot& e) {
    const KindRow* row = find_kind(e.kind);
    if (!row) return;
    e.src_x = row->look.src_x;
    e.src_y = row->look.src_y;
    e.src_w = row->look.src_w;
    e.src_h = row->look.src_h;
    e.box_w = row->box_w;
    e.box_h = row->box_h;
    const KindRules& r = row->rules;
    // The shelled walker's 2 matters to step_shelled, which sheds the shell when it finds hp at
    // exactly 1.
    set_unless_keep(e.hp, r.hp);
    set_unless_keep(e.shot_response, r.shot_response);
    set_unless_keep(e.absorb_level, r.absorb_level);
    set_unless_keep(e.hurts_player, r.hurts_player);
    set_unless_keep(e.solid, r.solid);
    set_unless_keep(e.solid_flags, r.solid_flags);
    // Only a starting value for some kinds: step_treasure widens its 4 to solid boxes plus one-way
    // tiles from timer 3 on. Running this setup again in later steps would undo such changes.
    set_unless_keep(e.collide_flags, r.collide_flags);
    set_unless_keep(e.active, r.active_at_once);
    set_unless_keep(e.fall_removal, r.fall_removal);
    set_unless_keep(e.fever_trigger, r.fever_trigger);
    set_unless_keep(e.role, r.role);
}

// The row is looked up anew at each call, so a kind changed by one step picks the routine of the
// next.
void run_behaviour(EnemySlot& e, EnemyStepContext& c) {
    const KindRow* row = find_kind(e.kind);
    if (!row) return;
    // There is no default case: a new ActorMove value without a line here leaves its actors
    // without a behaviour, silently.
    switch (row->move) {
    // step_walker divides by the row's frame period and takes the remainder by its frame count, so
    // neither may be 0. The hopper's period of 0 works only because step_hopper picks its frame
    // from vy.
    case MOVE_WALKER: step_walker(e, c); break;
    case MOVE_SHELLED: step_shelled(e, c); break;
    case MOVE_BARE: step_bare(e, c); break;
    case MOVE_SHELL: step_shell(e, c); break;
    case MOVE_HOPPER: step_hopper(e, c); break;
    case MOVE_FEVER_FLYER: step_fever_flyer(e, c); break;
    case MOVE_BOBBER: step_bobber(e, c); break;
    case MOVE_CHASER: step_chaser(e, c); break;
    case MOVE_SPRING: step_spring(e, c); break;
    case MOVE_HARD_BLOCK: step_hard_block(e, c); break;
    // On its first step the lift sets its own timer from its height: placed at y = 400 it starts
    // at 100, a phase of 2 radians, about 27 px above its centre.
    case MOVE_LIFT: step_lift(e, c); break;
    case MOVE_FIXED: step_fixed(e, c); break;
    // After this call `e` may already be the exit ride, spawned into the slot the goal just gave
    // up; c.refilled tells the caller. Code added after the switch must not assume it still has
    // the same actor.
    case MOVE_GOAL: step_goal(e, c); break;
    case MOVE_EXIT_RIDE: step_exit_ride(e, c); break;
    case MOVE_TREASURE: step_treasure(e, c); break;
    case MOVE_BOSS: step_boss(e, c); break;
    case MOVE_BOSS_BULLET: step_boss_bullet(e, c); break;
    }
}
