// The common step of one actor: waking up when the camera comes near, moving
// by its velocity, the spin-and-fall of a killed actor, the collision call,
// contact damage to the cat, the scan of the cat's shots with damage, kills
// and combo scoring; then the kind's behaviour. Also the kinds' look and rule
// tables (applied in the first step) and the small moves many kinds share.
//
// Kind behaviours live in their family files and are called from the one
// dispatch in enemy_step, for every live actor, active or not, in the step's
// step 6 (after the common part, skipped when the actor was killed in this
// step). In an actor's first step (`timer` 0) the look and rules of its kind
// are already set when its behaviour runs; the behaviour does its own setup
// there and then, if `active`, its every-step part. They receive the slot and
// the step's scratch record below.
//   walkers.cpp: step_walker (EK_WALKER), step_shelled (EK_SHELLED),
//                step_bare (EK_BARE), step_shell (EK_SHELL), step_hopper (EK_HOPPER)
//   flyers.cpp:  step_fever_flyer (EK_FEVER_FLYER), step_bobber (EK_BOBBER and
//                EK_WIDE_BOBBER), step_chaser (EK_CHASER)
//   objects.cpp: step_spring (EK_SPRING, EK_HIGH_SPRING), step_hard_block
//                (EK_BLOCK_A, EK_BLOCK_B, EK_BONUS_BLOCK), step_lift (EK_LIFT),
//                step_hazard (EK_HAZARD)
//   goal.cpp:    step_goal (EK_GOAL), step_exit_ride (EK_EXIT_RIDE),
//                step_treasure (EK_TREASURE_A..EK_TREASURE_D)
//   boss.cpp:    step_boss (EK_BOSS, EK_BOSS_SUMMONER), step_boss_bullet (EK_BOSS_BULLET)
#pragma once

#include "stage/actors/enemy_pool.h"

struct ShotSlot;

// Scratch of one enemy_step call: its arguments and the collision result that
// move_and_collide filled (all 0 when no call happened). Lives for one step.
struct EnemyStepContext {
    int slot;       // index of the actor in `enemies`
    int from_map;   // 1 only in the first step of an actor placed from the stage file
    int hit_x;      // -1, 0, 1: direction of a sideways contact
    int hit_y;      // -1, 0, 1: 1 = came to rest on something below
    double new_vx;  // velocity the contact would impose (0 after a tile contact)
    double new_vy;
};

// Contact damage: invincibility (frames) given to the cat by a hit.
const int CONTACT_INVINCIBILITY = 90;
// An asleep actor wakes when its x is closer than this to the camera's (pixels).
const double WAKE_DISTANCE = 192.0;

// Advances slot `slot` by one frame; `from_map` as for spawn_enemy. Called by
// spawn_enemy (first step) and update_enemies (every frame).
void enemy_step(int slot, int from_map);

// Look and rules of the actor's kind, from the kind tables: sprite rectangle,
// box, hp, shot response, absorb level, hurting, solidity, collision flags,
// immediate activation, fall removal, fever trigger, role. Fields the kind's
// rules leave alone keep their value. Kinds without a behaviour change nothing.
// Run by enemy_step in the first step, before the behaviour.
void apply_kind_setup(EnemySlot& e);
// 1 if `kind` has a behaviour (an entry in the kind tables), else 0.
int kind_has_behaviour(int kind);

// --- the common parts of the step, exposed for the kinds and the tests ---

// Wake-up test of an asleep actor: active = 1 when |x - camera.x| < 192;
// y is not tested.
void wake_up(EnemySlot& e);
// Contact damage to the cat when the boxes overlap by more than 2 pixels on
// both axes, the actor hurts, the cat is not invincible and has not cleared:
// 90 frames of invincibility, one heart, sound 4, 16 hurt sparks.
void touch_player(EnemySlot& e);
// Tests all 32 shots against the actor (squared distance against
// (radius - 4) + box_h / 2): damage and kills, hit sparks, stopping absorbed
// shots, or iwork[0] = 1 for shot_response 2. The boss ignores blasts.
// Hits are handled in shot slot order.
void scan_shots(EnemySlot& e);
// Between these two calls (update_enemies makes them around its loop) the
// scans read a copy of the live shots' positions and reaches gathered once,
// instead of all 32 slots per actor: nothing moves or ends a shot while the
// actors step (only update_shots and the cat do). Outside them each scan
// gathers its own copy, so a scan always sees the shots as they stand.
void begin_shot_scans();
void end_shot_scans();
// The kill of actor `e` by shot `s`, the shot's and actor's midpoint at
// (mid_x, mid_y): boss goal, bonus treasure, hit-stop, combo and its pop-up,
// the combo award, gauge refill, fever, sparks, sound, tumbling away.
void kill_enemy(EnemySlot& e, const ShotSlot& s, double mid_x, double mid_y);
// Score for the kill that brings the combo to `combo` (>= 1): 400, 500, ... 1000 at most.
int combo_award(int combo);

// --- shared moves used by the kinds ---

// facing = 1 if the cat is right of the actor, else 0.
void face_player(EnemySlot& e);
// facing = 1 if the cat is left of the actor, else 0.
void face_away(EnemySlot& e);
// facing = 1 if vx > 0, else 0.
void face_motion(EnemySlot& e);
// Only for an actor placed from the stage file: y += 8 - box_h / 2, so it
// stands on the bottom of its spot's tile.
void stand_on_spot(EnemySlot& e, const EnemyStepContext& c);
// If |v| > limit, v = sign(v) * limit.
void clamp_speed(double& v, double limit);
// Flies off against its facing at 2..6 px/frame and upwards at 2..6 px/frame
// (two random_range draws: vx first).
void launch_tumble(EnemySlot& e);
// vx = -vx after a sideways contact.
void turn_at_walls(EnemySlot& e, const EnemyStepContext& c);
// vy = new_vy after a vertical contact.
void take_landing_velocity(EnemySlot& e, const EnemyStepContext& c);

// --- the kinds' behaviours (one call per step, see the top of this file) ---

void step_walker(EnemySlot& e, EnemyStepContext& c);
void step_shelled(EnemySlot& e, EnemyStepContext& c);
void step_bare(EnemySlot& e, EnemyStepContext& c);
void step_shell(EnemySlot& e, EnemyStepContext& c);
void step_hopper(EnemySlot& e, EnemyStepContext& c);
void step_fever_flyer(EnemySlot& e, EnemyStepContext& c);
void step_bobber(EnemySlot& e, EnemyStepContext& c);
void step_chaser(EnemySlot& e, EnemyStepContext& c);
void step_spring(EnemySlot& e, EnemyStepContext& c);
void step_hard_block(EnemySlot& e, EnemyStepContext& c);
void step_lift(EnemySlot& e, EnemyStepContext& c);
void step_hazard(EnemySlot& e, EnemyStepContext& c);
void step_goal(EnemySlot& e, EnemyStepContext& c);
void step_exit_ride(EnemySlot& e, EnemyStepContext& c);
void step_treasure(EnemySlot& e, EnemyStepContext& c);
void step_boss(EnemySlot& e, EnemyStepContext& c);
void step_boss_bullet(EnemySlot& e, EnemyStepContext& c);
