// The cat: its record, one simulated frame of it (input, physics, shots,
// gauge and power level, animation) and the death and clear sequences, which
// end in a mode request (stage cleared, life lost) once their fade has closed.
#pragma once

enum {
    ANIM_STAND = 0,
    ANIM_RUN = 1,
    ANIM_RISE = 2,
    ANIM_TURN = 3,
    ANIM_FALL = 4,
    ANIM_SHOOT = 5,
    ANIM_SPIN = 6,
};

// The one player record. Reset by start_stage (except lives, combo_shown and
// combo_slide); written by update_player and, as their rules say, by the
// actors (hit_points, invincible_timer, combo, gauge, power_level, cleared,
// x and y during the exit ride). Pixels, pixels per frame, frames.
struct PlayerState {
    double prev_x, prev_y;  // centre at the start of the current frame's move
    double x, y;            // centre
    double vx, vy;          // velocity
    double width, height;   // body size, 14 x 20
    int sprite_frame;       // frame of the cat sheet drawn this frame
    int anim_state;         // ANIM_*
    int next_anim_state;    // state chosen in the current frame
    int anim_timer;         // frames in anim_state (tumble counter when dying)
    int facing;             // 1 right, 0 left
    int airborne;           // 1 while standing on nothing (as of the last move)
    int jumps_left;         // jumps still allowed
    int shot_timer;         // 14 at a shot press, the shot leaves at 10
    int hit_points;         // hearts left in this attempt
    int lives;              // spare attempts of the run (3 at run start)
    int gauge;              // shot gauge 0..1920; gauge / 640 = next shot size
    int power_level;        // 0 normal, 1 powered, 2 fever
    int combo;              // defeats in the current chain
    int invincible_timer;   // frames of invulnerability left
    int dying;              // 1 once the death sequence has begun
    int cleared;            // 1 once the goal was reached
    int sequence_timer;     // frames since the death or clear sequence began
    int in_control;         // 1 after the first landing: input and side edges apply
    int combo_shown;        // number on the combo banner
    int combo_slide;        // banner slide-in offset, 320 down to 0
    int combo_fade;         // banner fade value, 800 down to 0
};

extern PlayerState player;

// One simulated frame of the cat; stage_logic calls it after the shots and
// the enemies and before the camera.
void update_player();
