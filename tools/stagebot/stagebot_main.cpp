// stagebot: plays one stage through the game's own code and searches for an
// input script that clears it. The whole world lives in globals, so a state of
// the search is a copy of those globals (World); a beam of the best states is
// kept, every state is tried with each of a few button patterns for one
// segment of frames, and the results are ranked by how near the cat is to its
// target: along a walking-distance field over the map to the goal item, or,
// while a boss lives, by the boss's hit points. The script it writes is in the
// simulator's input format and starts with the same start-up as
// `kestavim-sim --start stage`, so the simulator replays it frame for frame.
//
//   stagebot --difficulty D --stage-index S [--seed N] [--lives N] [--beam N]
//            [--segment F] [--max-frames N] [--out FILE]
//
// It runs in a directory that holds data/ like the game.
#include "data/save_file.h"
#include "data/stage_file.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/tune.h"
#include "screens/stage_draw.h"
#include "stage/actors/enemy_pool.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Everything the stage mode reads or writes between two frames.
struct World {
    StageData stage;
    PlayerState p;
    EnemySlot enemy[ENEMY_SLOTS];
    int enemy_cur;
    ShotSlot shot[MAX_SHOTS];
    int shot_cur, shot_cnt;
    EffectSlot effect[MAX_EFFECTS];
    int effect_cur;
    SolidBox box[MAX_SOLID_BOXES];
    int box_count;
    Camera cam;
    int back_kind, back_frame;
    int fade_c, fade_v, fade_k;
    int stage_i, sc, start_sc, time, stop, flash_a, flash_d, diff;
    int mode, enter;
    uint32_t rnd;
    int hold[BUTTON_COUNT];
    SaveData save;
    int tune_p;
};

static void take(World& w) {
    w.stage = current_stage;
    w.p = player;
    std::memcpy(w.enemy, enemies, sizeof w.enemy);
    w.enemy_cur = enemy_cursor;
    std::memcpy(w.shot, shots, sizeof w.shot);
    w.shot_cur = shot_cursor;
    w.shot_cnt = shot_count;
    std::memcpy(w.effect, effects, sizeof w.effect);
    w.effect_cur = effect_cursor;
    std::memcpy(w.box, solid_boxes, sizeof w.box);
    w.box_count = solid_box_count;
    w.cam = camera;
    w.back_kind = background_kind;
    w.back_frame = background_frame;
    w.fade_c = fade_closing;
    w.fade_v = fade_value;
    w.fade_k = fade_kind;
    w.stage_i = stage_index;
    w.sc = score;
    w.start_sc = stage_start_score;
    w.time = time_left;
    w.stop = hit_stop;
    w.flash_a = flash_alpha;
    w.flash_d = flash_dark;
    w.diff = difficulty;
    w.mode = (int)game_mode;
    w.enter = mode_enter_pending;
    w.rnd = random_state;
    std::memcpy(w.hold, button_hold, sizeof w.hold);
    w.save = save_data;
    w.tune_p = tune_playing;
}

static void put(const World& w) {
    // The effect pool keeps a private count of its live slots (it decides when
    // the pool is full); at a frame's end it equals the number of live slots,
    // so it is rebuilt by spawning that many effects into an empty pool.
    int live = 0;
    for (int i = 0; i < MAX_EFFECTS; i++) live += w.effect[i].kind >= 0;
    reset_effects();
    for (int i = 0; i < live; i++) spawn_effect(0, 0, 0, 0, 0, 0, 0);
    std::memcpy(effects, w.effect, sizeof w.effect);
    effect_cursor = w.effect_cur;

    current_stage = w.stage;
    player = w.p;
    std::memcpy(enemies, w.enemy, sizeof w.enemy);
    enemy_cursor = w.enemy_cur;
    std::memcpy(shots, w.shot, sizeof w.shot);
    shot_cursor = w.shot_cur;
    shot_count = w.shot_cnt;
    std::memcpy(solid_boxes, w.box, sizeof w.box);
    solid_box_count = w.box_count;
    camera = w.cam;
    background_kind = w.back_kind;
    background_frame = w.back_frame;
    fade_closing = w.fade_c;
    fade_value = w.fade_v;
    fade_kind = w.fade_k;
    stage_index = w.stage_i;
    score = w.sc;
    stage_start_score = w.start_sc;
    time_left = w.time;
    hit_stop = w.stop;
    flash_alpha = w.flash_a;
    flash_dark = w.flash_d;
    difficulty = w.diff;
    game_mode = (GameMode)w.mode;
    mode_enter_pending = w.enter;
    random_state = w.rnd;
    std::memcpy(button_hold, w.hold, sizeof w.hold);
    save_data = w.save;
    tune_playing = w.tune_p;
}

// Buttons of a script line: bit b is the virtual button b (L R U D J S).
enum { B_L = 1, B_R = 2, B_U = 4, B_D = 8, B_J = 16, B_S = 32 };

static void count_buttons(int held) {
    for (int b = 0; b < BUTTON_COUNT; b++) {
        const bool on = b < 6 && (held & (1 << b));
        if (!on) {
            button_hold[b] = -1;
        } else {
            button_hold[b] += 1;
            if (button_hold[b] > HOLD_MAX) button_hold[b] = HOLD_MAX;
        }
    }
}

static void step_frame(int held) {
    count_buttons(held);
    late_frame = 1;  // the logic is the same; nothing is drawn
    run_mode_frame();
}

// A segment: a direction held throughout, with jump and shot pressed in its first frame.
struct Action {
    int dir;    // 0, B_L or B_R
    int press;  // buttons pressed in frame 0 only (B_J, B_S, B_D | B_S)
};

static std::vector<Action> actions() {
    std::vector<Action> a;
    static const int dirs[3] = {B_R, 0, B_L};
    static const int presses[5] = {0, B_J, B_S, B_J | B_S, B_D | B_S};
    for (int dir : dirs)
        for (int press : presses) a.push_back({dir, press});
    return a;
}

// Walking distance in tiles from every cell to the target cell over cells that
// are not solid (one-way platforms count as open), 4-connected. Cells above the
// map count as one open row.
struct Field {
    int w = 0, h = 0, tx = -1, ty = -1;
    std::vector<int> d;
};

static void build_field(Field& f, int tx, int ty) {
    const StageData& s = current_stage;
    f.w = s.width;
    f.h = s.height + 1;  // row 0 of the field is the row above the map
    f.tx = tx;
    f.ty = ty;
    f.d.assign((size_t)f.w * f.h, 1 << 20);
    auto open = [&](int c, int r) {
        if (c < 0 || c >= f.w || r < 0 || r >= f.h) return false;
        if (r == 0) return true;
        return s.tiles[(r - 1) * s.width + c] < 128;
    };
    const int sx = std::clamp(tx, 0, f.w - 1), sy = std::clamp(ty + 1, 0, f.h - 1);
    std::deque<int> q;
    f.d[(size_t)sy * f.w + sx] = 0;
    q.push_back(sy * f.w + sx);
    while (!q.empty()) {
        const int i = q.front();
        q.pop_front();
        const int c = i % f.w, r = i / f.w;
        const int nb[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (auto& n : nb) {
            if (!open(n[0], n[1])) continue;
            const int j = n[1] * f.w + n[0];
            if (f.d[j] > f.d[i] + 1) {
                f.d[j] = f.d[i] + 1;
                q.push_back(j);
            }
        }
    }
}

static double field_at(const Field& f, double x, double y) {
    const int c = std::clamp((int)std::floor(x / 16), 0, f.w - 1);
    const int r = std::clamp((int)std::floor(y / 16) + 1, 0, f.h - 1);
    const int v = f.d[(size_t)r * f.w + c];
    return v >= (1 << 20) ? 4000.0 : v;
}

struct Node {
    std::shared_ptr<World> w;
    std::vector<int> script;  // held buttons per frame
    double value;
    int cleared_frame;
};

static int boss_slot() {
    for (int i = 0; i < ENEMY_SLOTS; i++)
        if ((enemies[i].kind == EK_BOSS || enemies[i].kind == EK_BOSS_SUMMONER) && !enemies[i].dying) return i;
    return -1;
}

static int goal_slot() {
    for (int i = 0; i < ENEMY_SLOTS; i++)
        if (enemies[i].kind == EK_GOAL) return i;
    return -1;
}

static Field field;

// The rank of the current world: higher is better.
static double evaluate() {
    const PlayerState& p = player;
    double v = 0;
    v += p.hit_points * 400.0;
    const int g = goal_slot();
    const int b = boss_slot();
    if (g >= 0) {
        const int tx = (int)(enemies[g].x / 16), ty = (int)(enemies[g].y / 16);
        if (tx != field.tx || ty != field.ty) build_field(field, tx, ty);
        v -= field_at(field, p.x, p.y) * 40.0;
        v -= std::fabs(p.x - enemies[g].x) * 0.2 + std::fabs(p.y - enemies[g].y) * 0.2;
    } else if (b >= 0) {
        const EnemySlot& e = enemies[b];
        v -= e.hp * 300.0;
        // Level with the boss, at a shooting distance, facing it.
        v -= std::fabs(p.y - e.y) * 2.0;
        v -= std::fabs(std::fabs(p.x - e.x) - 90.0) * 0.5;
        v += ((e.x > p.x) == (p.facing == 1)) ? 50.0 : 0.0;
    }
    v += p.gauge * 0.02;
    return v;
}

int main(int argc, char** argv) {
    int diff = 0, stage = 0, seed = 1, lives = 3, beam = 48, segment = 8, max_frames = 4200;
    std::string out;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto next = [&]() -> int {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "stagebot: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return std::atoi(argv[++i]);
        };
        if (a == "--difficulty") diff = next();
        else if (a == "--stage-index") stage = next();
        else if (a == "--seed") seed = next();
        else if (a == "--lives") lives = next();
        else if (a == "--beam") beam = next();
        else if (a == "--segment") segment = next();
        else if (a == "--max-frames") max_frames = next();
        else if (a == "--out") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "stagebot: --out needs a file\n");
                return 2;
            }
            out = argv[++i];
        } else {
            std::fprintf(stderr, "stagebot: unknown option %s\n", a.c_str());
            return 2;
        }
    }

    // The simulator's start-up for --start stage.
    seed_random((uint32_t)seed);
    set_default_bindings();
    reset_mouse();
    init_trig_tables();
    load_resources_without_textures();
    player.lives = lives;
    difficulty = diff;
    stage_index = stage;
    score = 0;
    game_mode = MODE_STAGE;
    mode_enter_pending = 1;

    const std::vector<Action> acts = actions();
    std::vector<Node> frontier;
    {
        Node n;
        n.w = std::make_shared<World>();
        take(*n.w);
        n.value = 0;
        n.cleared_frame = -1;
        frontier.push_back(n);
    }
    Node best_clear;
    best_clear.cleared_frame = -1;
    for (int frame = 0; frame < max_frames && best_clear.cleared_frame < 0; frame += segment) {
        std::vector<Node> next;
        for (const Node& n : frontier) {
            for (const Action& act : acts) {
                put(*n.w);
                Node c;
                c.script = n.script;
                c.cleared_frame = -1;
                bool dead = false;
                for (int k = 0; k < segment; k++) {
                    const int held = act.dir | (k == 0 ? act.press : 0);
                    step_frame(held);
                    c.script.push_back(held);
                    if (player.dying || game_mode != MODE_STAGE) {
                        dead = true;
                        break;
                    }
                    if (player.cleared) {
                        c.cleared_frame = (int)c.script.size() - 1;
                        break;
                    }
                }
                if (dead) continue;
                c.value = evaluate();
                c.w = std::make_shared<World>();
                take(*c.w);
                if (c.cleared_frame >= 0) {
                    if (best_clear.cleared_frame < 0 || c.cleared_frame < best_clear.cleared_frame) best_clear = c;
                    continue;
                }
                next.push_back(std::move(c));
            }
        }
        if (best_clear.cleared_frame >= 0) break;
        if (next.empty()) {
            std::fprintf(stderr, "stagebot: every line of play died by frame %d\n", frame + segment);
            return 1;
        }
        // Keep the best state per 8-pixel cell of the cat's position, then the best of those.
        std::sort(next.begin(), next.end(), [](const Node& a, const Node& b) { return a.value > b.value; });
        std::map<std::pair<int, int>, int> seen;
        frontier.clear();
        for (Node& c : next) {
            const std::pair<int, int> key((int)(c.w->p.x / 8), (int)(c.w->p.y / 8) * 4 + (c.w->p.gauge > 0));
            if (seen[key]++ >= 1) continue;
            frontier.push_back(std::move(c));
            if ((int)frontier.size() >= beam) break;
        }
        if ((frame / segment) % 25 == 0)
            std::fprintf(stderr, "frame %5d: best %.0f at (%.0f, %.0f), hp %d, score %d\n", frame + segment,
                         frontier[0].value, frontier[0].w->p.x, frontier[0].w->p.y, frontier[0].w->p.hit_points,
                         frontier[0].w->sc);
    }
    if (best_clear.cleared_frame < 0) {
        std::fprintf(stderr, "stagebot: no clear within %d frames\n", max_frames);
        return 1;
    }
    // The clear is seen after the frame's logic; the time left is the clock of that frame.
    const int time = best_clear.w->time;
    std::string text = "# clear at frame " + std::to_string(best_clear.cleared_frame) + ", time left " +
                       std::to_string(time) + " frames; found by stagebot for stg_" + std::to_string(diff) +
                       std::to_string(stage) + " (seed " + std::to_string(seed) + ")\n";
    const char letters[6] = {'L', 'R', 'U', 'D', 'J', 'S'};
    int last = -2;
    for (size_t f = 0; f < best_clear.script.size(); f++) {
        const int h = best_clear.script[f];
        if (h == last) continue;
        last = h;
        std::string held;
        for (int b = 0; b < 6; b++)
            if (h & (1 << b)) held += letters[b];
        if (held.empty()) held = "-";
        text += std::to_string(f) + " " + held + "\n";
    }
    if (out.empty()) {
        std::fputs(text.c_str(), stdout);
    } else {
        FILE* f = std::fopen(out.c_str(), "w");
        if (!f) {
            std::fprintf(stderr, "stagebot: cannot write %s\n", out.c_str());
            return 1;
        }
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    std::printf("cleared at frame %d, time left %d frames (%.1f s)\n", best_clear.cleared_frame, time, time / 60.0);
    return 0;
}
