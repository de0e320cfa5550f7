// The actor kinds: their numbers, the one table with a row per kind (its look,
// its rules and the way it moves), and the dispatch from a kind's way of
// moving to the routine in its family file. Every number of a kind is in its
// row: its name in the stage sources, its look, its rules, its way of moving
// and that way's own numbers. The stage logic, the drawing of the actors, the
// sprite generator, the title's icons and the tools (stagec, sketch2tmx
// through stagec, stageview, stagebot) all read the rows from here.
//
// Ways of moving and the kinds that use them (routines in the family files):
//   walkers.cpp: MOVE_WALKER (EK_WALKER), MOVE_SHELLED (EK_SHELLED),
//                MOVE_BARE (EK_BARE), MOVE_SHELL (EK_SHELL), MOVE_HOPPER (EK_HOPPER)
//   flyers.cpp:  MOVE_FEVER_FLYER (EK_FEVER_FLYER), MOVE_BOBBER (EK_BOBBER,
//                EK_WIDE_BOBBER), MOVE_CHASER (EK_CHASER)
//   objects.cpp: MOVE_SPRING (EK_SPRING, EK_HIGH_SPRING), MOVE_HARD_BLOCK
//                (EK_BLOCK_A, EK_BLOCK_B, EK_BONUS_BLOCK), MOVE_LIFT (EK_LIFT),
//                MOVE_FIXED (EK_HAZARD)
//   goal.cpp:    MOVE_GOAL (EK_GOAL), MOVE_EXIT_RIDE (EK_EXIT_RIDE),
//                MOVE_TREASURE (EK_TREASURE_A..EK_TREASURE_D)
//   boss.cpp:    MOVE_BOSS (EK_BOSS, EK_BOSS_SUMMONER), MOVE_BOSS_BULLET (EK_BOSS_BULLET)
// docs/actors.md says how to add a kind.
#pragma once

#include <climits>

struct EnemySlot;
struct EnemyStepContext;

// Actor kinds, the numbers the stage files use. A number without a row has no
// behaviour: it keeps the spawn defaults and takes part in the common step
// only (kind_without_row gives such numbers).
enum EnemyKind {
    EK_WALKER = 0,        // tall walker
    EK_SHELLED = 1,       // shelled walker, sheds its shell at the first hit
    EK_BARE = 2,          // the walker without its shell
    EK_SHELL = 3,         // the shed shell, born dying
    EK_FEVER_FLYER = 4,   // rained down by fever
    EK_BOBBER = 5,        // swings 16 px on a sine
    EK_WIDE_BOBBER = 6,   // swings 64 px on a slower sine
    EK_SPRING = 10,       // throws what lands on it up by 3 px/frame
    EK_HIGH_SPRING = 11,  // ... by 6 px/frame
    EK_BLOCK_A = 12,      // hard block: only 2 points in one step break it
    EK_BLOCK_B = 13,
    EK_BONUS_BLOCK = 14,  // hard block that may give treasure B
    EK_GOAL = 16,         // the goal item
    EK_EXIT_RIDE = 17,    // carries the cat away after the goal
    EK_LIFT = 32,         // swings 64 px up and down on a cosine
    EK_HOPPER = 33,
    EK_CHASER = 34,
    EK_HAZARD = 35,  // fixed, hurts on touch
    EK_BOSS = 36,
    EK_BOSS_SUMMONER = 37,  // the boss with all nine treasures found
    EK_BOSS_BULLET = 38,
    EK_TREASURE_A = 48,
    EK_TREASURE_B = 49,
    EK_TREASURE_C = 50,
    EK_TREASURE_D = 51  // no flag; shows every time
};

// The way a kind moves: one routine each, in the kind's family file.
enum ActorMove {
    MOVE_WALKER,
    MOVE_SHELLED,
    MOVE_BARE,
    MOVE_SHELL,
    MOVE_HOPPER,
    MOVE_FEVER_FLYER,
    MOVE_BOBBER,
    MOVE_CHASER,
    MOVE_SPRING,
    MOVE_HARD_BLOCK,
    MOVE_LIFT,
    MOVE_FIXED,
    MOVE_GOAL,
    MOVE_EXIT_RIDE,
    MOVE_TREASURE,
    MOVE_BOSS,
    MOVE_BOSS_BULLET,
};

// A rule cell that leaves the field as the slot holds it: the spawn default
// for a new actor, the old kind's value for a kind changed in place.
const int KEEP = INT_MIN;

// Sprite cell of a kind in TEX_ENEMY: frames lie side by side to the right
// of (src_x, src_y), each src_w x src_h, drawn at that size. The sprite
// generator paints `frames` frames there; the walkers cycle through them.
struct KindLook {
    int src_x, src_y;  // frame 0
    int src_w, src_h;  // pixels
    int frames;        // frames on the sheet
};

// The numbers of each way of moving that differ between the kinds moving
// that way; a row fills the part of its way of moving and leaves the others
// zero. Units: pixels, frames, radians.
struct WalkMotion {      // MOVE_WALKER, MOVE_SHELLED, MOVE_BARE, MOVE_HOPPER
    double walk_speed;   // |vx| given in the first step, px/frame
    double gravity;      // added to vy every active step, px/frame^2
    int frame_period;    // steps per animation frame; 0 = frame chosen by vy (hopper)
};
struct SwingMotion {     // MOVE_BOBBER
    double amplitude;    // pixels
    double rate;         // radians per step
};
struct BossMotion {          // MOVE_BOSS
    int collide_after_rise;  // collide_flags once it is home (-1 none)
    double accel_x;          // speed change towards the cat per step
    double accel_y;
    double limit_x;          // speed limits per axis
    double limit_y;
    int attack_first;        // timer of the first possible attack
    int attack_period;       // steps between attacks
};
struct KindMotion {
    WalkMotion walk;
    SwingMotion swing;
    BossMotion boss;
};

// Rules of a kind, set in its first step (KEEP leaves the field alone).
struct KindRules {
    int hp;
    int shot_response;
    int absorb_level;
    int hurts_player;
    int solid;
    int solid_flags;
    int collide_flags;
    int active_at_once;  // 1 = active from the first step; KEEP = wakes by the camera
    int fall_removal;
    int fever_trigger;
    int role;
};

// One row of the kind table. Fixed for the whole program.
struct KindRow {
    int kind;          // EnemyKind
    const char* name;  // the entry name stage sources place it by; nullptr: born of other actors only
    char sketch;       // its character in sketch2tmx's text sketches; 0 none
    KindLook look;
    double box_w, box_h;  // collision box, pixels
    KindRules rules;
    ActorMove move;
    KindMotion motion;  // the numbers of its way of moving
};

// The kind table, in kind order: kind_count rows.
extern const KindRow kind_table[];
extern const int kind_count;

// The row of `kind`, or null for a kind without a behaviour.
const KindRow* find_kind(int kind);
// 1 if `kind` has a row (and so a behaviour), else 0.
int kind_has_behaviour(int kind);
// The row whose stage-source name is `name`, or null.
const KindRow* find_kind_named(const char* name);
// The n-th (from 0) kind number, counting up from 0, that has no row.
int kind_without_row(int n);
// 1 if the kind is a plain foe: shots damage it, touching it hurts, and its
// kill is an ordinary one (not the boss's, not a block's). The stage bot
// hunts these for points.
int kind_is_plain_foe(int kind);

// Look, box and rules of the actor's kind from its row: sprite rectangle,
// box, hp, shot response, absorb level, hurting, solidity, collision flags,
// immediate activation, fall removal, fever trigger, role. Fields the kind's
// rules leave alone keep their value. Kinds without a row change nothing.
// Run by enemy_step in the first step, before the behaviour.
void apply_kind_setup(EnemySlot& e);

// Runs the routine of the actor's way of moving, if its kind has a row.
// Called by enemy_step once per step after the common part.
void run_behaviour(EnemySlot& e, EnemyStepContext& c);
