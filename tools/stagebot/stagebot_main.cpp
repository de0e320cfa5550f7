// stagebot: plays one stage through the game's own code and searches for an
// input script that clears it. The whole world lives in globals, so a state of
// the search is a saved stage state with the bits of the modes around it
// (World); a beam of the best states is kept, every state is tried with each of
// a few button patterns for one segment of frames, and the results are ranked
// by how near the cat is to its target: along a walking-cost field over the map
// to the goal item, or, while a boss lives, by the boss's hit points. A route
// file beside the stage (route.h) may list targets before the goal: treasures
// to take, points to pass, a score to gather, blocks to break. With --run it
// plays a run from the stage given (0 without --stage-index) through the
// run's last stage and the ending, whose leaving writes the save. The script
// it writes is in the simulator's input format and starts with the same
// start-up as `kestavim-sim --start stage`, so the simulator replays it frame
// for frame.
//
//   stagebot --difficulty D [--stage-index S] [--run] [--routes DIR] [--seed N]
//            [--lives N] [--beam N] [--segment F] [--max-frames N] [--out FILE]
//
// --routes DIR reads DIR/stg_DS.route for each stage where it exists;
// --max-frames bounds the search per stage.
//
// It runs in a directory that holds data/ like the game.
#include "data/run_shape.h"
#include "data/save_file.h"
#include "data/stage_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "mode/fade.h"
#include "mode/mode_request.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/tune.h"
#include "route.h"
#include "stage/actors/enemy_pool.h"
#include "stage/actors/kinds.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/effects.h"
#include "stage/flow.h"
#include "stage/player.h"
#include "stage/shots.h"
#include "stage/stage_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Everything the stage mode reads or writes between two frames: the stage's
// own state, and around it the mode, the input counters and whether a tune
// plays.
struct World {
    StageSnapshot stage;
    int mode, enter;
    int hold[BUTTON_COUNT];
    int tune_p;
};

static void take(World& w) {
    save_stage_state(w.stage);
    w.mode = (int)game_mode;
    w.enter = mode_enter_pending;
    std::memcpy(w.hold, button_hold, sizeof w.hold);
    w.tune_p = tune_playing;
}

static void put(const World& w) {
    restore_stage_state(w.stage);
    game_mode = (GameMode)w.mode;
    mode_enter_pending = w.enter;
    std::memcpy(button_hold, w.hold, sizeof w.hold);
    tune_playing = w.tune_p;
}

// The buttons of a frame are the shared mask of held buttons (HELD_*, platform/input.h).
static void step_frame(int held) {
    late_frame = 1;  // the logic is the same; nothing is drawn
    game_frame((unsigned)held, nullptr, 0);
}

// A segment: a direction held throughout, with jump and shot pressed in its first frame.
struct Action {
    int dir;    // 0, HELD_LEFT or HELD_RIGHT
    int press;  // buttons pressed in frame 0 only (HELD_JUMP, HELD_SHOT, HELD_DOWN | HELD_SHOT)
};

static std::vector<Action> actions() {
    std::vector<Action> a;
    static const int dirs[3] = {HELD_RIGHT, 0, HELD_LEFT};
    static const int presses[5] = {0, HELD_JUMP, HELD_SHOT, HELD_JUMP | HELD_SHOT, HELD_DOWN | HELD_SHOT};
    for (int dir : dirs)
        for (int press : presses) a.push_back({dir, press});
    return a;
}

// Walking cost in tiles from every cell to the target cell over cells that are
// not solid (one-way platforms count as open; breakable blocks cost 4, since a
// shot clears them), 4-connected. Cells above the map count as one open row.
struct Field {
    int w = 0, h = 0, tx = -1, ty = -1;
    std::vector<int> d;
};

static const int FAR = 1 << 20;

static void build_field(Field& f, int tx, int ty) {
    const StageData& s = current_stage;
    f.w = s.width;
    f.h = s.height + 1;  // row 0 of the field is the row above the map
    f.tx = tx;
    f.ty = ty;
    f.d.assign((size_t)f.w * f.h, FAR);
    auto cost = [&](int c, int r) {
        if (c < 0 || c >= f.w || r < 0 || r >= f.h) return 0;
        if (r == 0) return 1;
        const int t = s.tiles[(r - 1) * s.width + c];
        if (t >= 224) return 4;
        return t < 128 ? 1 : 0;
    };
    const int sx = std::clamp(tx, 0, f.w - 1), sy = std::clamp(ty + 1, 0, f.h - 1);
    std::vector<std::pair<int, int>> heap;  // (-cost, cell)
    f.d[(size_t)sy * f.w + sx] = 0;
    heap.push_back({0, sy * f.w + sx});
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end());
        const auto [negc, i] = heap.back();
        heap.pop_back();
        if (-negc > f.d[i]) continue;
        const int c = i % f.w, r = i / f.w;
        const int nb[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (auto& n : nb) {
            const int k = cost(n[0], n[1]);
            if (!k) continue;
            const int j = n[1] * f.w + n[0];
            if (f.d[j] > f.d[i] + k) {
                f.d[j] = f.d[i] + k;
                heap.push_back({-f.d[j], j});
                std::push_heap(heap.begin(), heap.end());
            }
        }
    }
}

static double field_at(const Field& f, double x, double y) {
    const int c = std::clamp((int)std::floor(x / 16), 0, f.w - 1);
    const int r = std::clamp((int)std::floor(y / 16) + 1, 0, f.h - 1);
    const int v = f.d[(size_t)r * f.w + c];
    return v >= FAR ? 4000.0 : v;
}

// The held buttons of the frames searched so far, as a tree of segments
// shared by the lines of play that branched from them.
struct Segment {
    std::shared_ptr<Segment> parent;
    std::vector<int> held;
};

struct Node {
    std::shared_ptr<World> w;
    std::shared_ptr<Segment> seg;
    int step;  // index of the route target being worked on
    double value;
    int cleared_frame;  // frames of this node's script up to the clear, -1 before
};

static std::vector<int> script_of(const std::shared_ptr<Segment>& seg) {
    std::vector<const Segment*> chain;
    for (const Segment* s = seg.get(); s; s = s->parent.get()) chain.push_back(s);
    std::vector<int> out;
    for (size_t i = chain.size(); i-- > 0;) out.insert(out.end(), chain[i]->held.begin(), chain[i]->held.end());
    return out;
}

static int live_slot(int kind) {
    for (int i = 0; i < ENEMY_SLOTS; i++)
        if (enemies[i].kind == kind && !enemies[i].dying) return i;
    return -1;
}

static int boss_slot() {
    const int b = live_slot(EK_BOSS);
    return b >= 0 ? b : live_slot(EK_BOSS_SUMMONER);
}

// The foes worth shooting for points: the kind table's plain foes.
static bool shootable_kind(int k) { return kind_is_plain_foe(k) != 0; }

static Field field;
static std::vector<RouteStep> route;  // the current stage's targets, the goal last

// Whether route target `step` is reached in the current world.
static bool step_done(int step) {
    if (step >= (int)route.size()) return false;
    const RouteStep& r = route[step];
    switch (r.kind) {
    case STEP_TAKE:
        if (r.actor_kind == EK_TREASURE_D) return live_slot(EK_TREASURE_D) < 0;
        return save_data.treasure[difficulty][r.actor_kind - EK_TREASURE_A] != 0;
    case STEP_AT: return std::fabs(player.x - r.x) < 16 && std::fabs(player.y - r.y) < 24;
    case STEP_SCORE: return score >= r.score;
    case STEP_BREAK: return live_slot(r.actor_kind) < 0;
    // The boss is placed at the stage's first frame, so before it no boss
    // means not yet, not beaten; its kill brings the goal item.
    case STEP_BOSS: return boss_slot() < 0 && live_slot(EK_GOAL) >= 0;
    }
    return false;  // the goal ends the search by the clear
}

static double toward(double tx, double ty) {
    const int cx = (int)(tx / 16), cy = (int)(ty / 16);
    if (cx != field.tx || cy != field.ty) build_field(field, cx, cy);
    // Judged a little ahead along the cat's run, so a line that has turned
    // round but is still skidding the old way is not dropped for it.
    const double px = player.x + player.vx * 10.0;
    return -field_at(field, px, player.y) * 40.0 - std::fabs(px - tx) * 0.2 - std::fabs(player.y - ty) * 0.2;
}

static double fight_boss(const EnemySlot& e) {
    const PlayerState& p = player;
    double v = -e.hp * 300.0;
    // Level with the boss, at a shooting distance, facing it.
    v -= std::fabs(p.y - e.y) * 2.0;
    v -= std::fabs(std::fabs(p.x - e.x) - 90.0) * 0.5;
    v += ((e.x > p.x) == (p.facing == 1)) ? 50.0 : 0.0;
    return v;
}

// Where target `step` is, if it has a place: x, y in world pixels.
static bool target_of(int step, double& x, double& y) {
    if (step >= (int)route.size()) return false;
    const RouteStep& r = route[step];
    int slot = -1;
    if (r.kind == STEP_AT) {
        x = r.x;
        y = r.y;
        return true;
    }
    if (r.kind == STEP_TAKE || r.kind == STEP_BREAK) slot = live_slot(r.actor_kind);
    if (r.kind == STEP_GOAL) slot = live_slot(EK_GOAL);
    if (slot < 0) return false;
    x = enemies[slot].x;
    y = enemies[slot].y;
    return true;
}

// The rank of the current world while working on target `step`: higher is better.
static double evaluate(int step) {
    const PlayerState& p = player;
    double v = step * 1e6 + p.hit_points * 400.0 + p.gauge * 0.02;
    const RouteStep& r = route[std::min(step, (int)route.size() - 1)];
    switch (r.kind) {
    case STEP_TAKE: {
        const int t = live_slot(r.actor_kind);
        if (t >= 0) v += toward(enemies[t].x, enemies[t].y);
        break;
    }
    case STEP_AT: v += toward(r.x, r.y); break;
    case STEP_SCORE: {
        // Points first; then what earns them: a full gauge, power, fever, and
        // being near something to shoot.
        v += score * 2.0 + p.gauge * 0.5 + p.power_level * 1500.0 + p.combo * 200.0;
        double nearest = 2000;
        for (int i = 0; i < ENEMY_SLOTS; i++) {
            const EnemySlot& e = enemies[i];
            if (e.kind < 0 || e.dying || !shootable_kind(e.kind)) continue;
            nearest = std::min(nearest, std::fabs(e.x - p.x) + std::fabs(e.y - p.y) * 2);
        }
        v -= nearest * 0.5;
        // Drift towards the next target meanwhile, so the points are gathered on the way.
        double nx = 0, ny = 0;
        if (target_of(step + 1, nx, ny)) v += 0.4 * toward(nx, ny);
        break;
    }
    case STEP_BREAK: {
        const int b = live_slot(r.actor_kind);
        if (b < 0) break;
        const EnemySlot& e = enemies[b];
        // A large shot breaks it: stand level with it, at a shooting distance, facing it.
        v += toward(e.x - 64 * (p.x < e.x ? 1 : -1), e.y);
        v -= std::fabs(p.y - (e.y + 14)) * 1.0;
        v += ((e.x > p.x) == (p.facing == 1)) ? 60.0 : 0.0;
        v += (p.power_level > 0 || p.gauge >= 1280) ? 400.0 : 0.0;
        break;
    }
    case STEP_BOSS:
    case STEP_GOAL: {
        const int g = live_slot(EK_GOAL);
        const int b = boss_slot();
        if (g >= 0)
            v += toward(enemies[g].x, enemies[g].y);
        else if (b >= 0)
            v += fight_boss(enemies[b]);
        break;
    }
    }
    return v;
}

// Whether a target after `step` can no longer be reached: a block to break
// later is already gone (a bonus block broken early gives no treasure), or a
// treasure to take now is neither there nor taken.
static bool spoiled(int step) {
    for (int i = step + 1; i < (int)route.size(); i++)
        if (route[i].kind == STEP_BREAK && live_slot(route[i].actor_kind) < 0) return true;
    const RouteStep& r = route[step];
    return r.kind == STEP_TAKE && r.actor_kind != EK_TREASURE_D && live_slot(r.actor_kind) < 0 && !step_done(step);
}

// Moves `step` past every target already reached (the goal is never passed).
static int advance(int step) {
    while (step < (int)route.size() - 1 && step_done(step)) step++;
    return step;
}

struct Search {
    int beam, segment, max_frames;
};

// Beam search from `start` over the current stage's route until the cat clears
// the stage; `frame0` is the frame of `start` in the whole script. Returns the
// clearing node (cleared_frame counted in the whole script), or one with
// cleared_frame -1.
static Node last_frontier;  // the best line of play when a search gives up, for a look at it

static Node search_stage(const Node& start, int frame0, const Search& o) {
    const std::vector<Action> acts = actions();
    std::vector<Node> frontier{start};
    frontier[0].step = 0;
    put(*start.w);
    frontier[0].step = advance(0);
    Node best_clear;
    best_clear.cleared_frame = -1;
    int last_step = -1;
    for (int frame = frame0; frame < frame0 + o.max_frames; frame += o.segment) {
        std::vector<Node> next;
        for (const Node& n : frontier) {
            for (const Action& act : acts) {
                put(*n.w);
                Node c;
                c.seg = std::make_shared<Segment>();
                c.seg->parent = n.seg;
                c.cleared_frame = -1;
                bool dead = false;
                for (int k = 0; k < o.segment; k++) {
                    const int held = act.dir | (k == 0 ? act.press : 0);
                    step_frame(held);
                    c.seg->held.push_back(held);
                    if (player.dying || game_mode != MODE_STAGE) {
                        dead = true;
                        break;
                    }
                    if (player.cleared) {
                        c.cleared_frame = frame + k;
                        break;
                    }
                }
                if (dead) continue;
                c.step = advance(n.step);
                if (spoiled(c.step)) continue;
                c.value = evaluate(c.step);
                c.w = std::make_shared<World>();
                take(*c.w);
                if (c.cleared_frame >= 0) {
                    // A clear counts only once every target before the goal is reached.
                    if (c.step < (int)route.size() - 1) continue;
                    if (best_clear.cleared_frame < 0 || c.cleared_frame < best_clear.cleared_frame) best_clear = c;
                    continue;
                }
                next.push_back(std::move(c));
            }
        }
        if (best_clear.cleared_frame >= 0) break;
        if (next.empty()) {
            std::fprintf(stderr, "stagebot: every line of play died by frame %d\n", frame + o.segment);
            return best_clear;
        }
        // Keep the best state per 8-pixel cell of the cat's position and route target, then the best of those.
        std::sort(next.begin(), next.end(), [](const Node& a, const Node& b) { return a.value > b.value; });
        std::map<std::tuple<int, int, int, int>, int> seen;
        frontier.clear();
        for (Node& c : next) {
            const PlayerState& cp = c.w->stage.player;
            const auto key =
                std::make_tuple((int)(cp.x / 8), (int)(cp.y / 8), c.step, (cp.gauge > 0) + 2 * cp.power_level);
            if (seen[key]++ >= 1) continue;
            frontier.push_back(std::move(c));
            if ((int)frontier.size() >= o.beam) break;
        }
        const Node& f = frontier[0];
        last_frontier = f;
        if (f.step != last_step || ((frame - frame0) / o.segment) % 25 == 0) {
            std::fprintf(stderr, "frame %5d: %-18s best %.0f at (%.0f, %.0f), hp %d, score %d, time %d\n",
                         frame + o.segment, route_step_name(route[f.step]).c_str(), f.value - f.step * 1e6,
                         f.w->stage.player.x, f.w->stage.player.y, f.w->stage.player.hit_points, f.w->stage.score,
                         f.w->stage.time_left);
            last_step = f.step;
            if (std::getenv("STAGEBOT_FIELD")) {
                put(*f.w);
                evaluate(f.step);
                const int pc = (int)(f.w->stage.player.x / 16), pr = (int)(f.w->stage.player.y / 16) + 1;
                for (int r = std::max(0, pr - 5); r < std::min(field.h, pr + 4); r++) {
                    for (int c = std::max(0, pc - 12); c < std::min(field.w, pc + 12); c++) {
                        const int v = field.d[(size_t)r * field.w + c];
                        std::fprintf(stderr,
                                     (r == pr && c == pc) ? "[%3d]"
                                     : v >= FAR           ? "  ## "
                                                          : " %3d ",
                                     v >= FAR ? 0 : v);
                    }
                    std::fprintf(stderr, "\n");
                }
            }
        }
    }
    return best_clear;
}

// Steps `n` on with the buttons `held` for `frames` frames, or until `stop` says so.
template <class Stop>
static int coast(Node& n, int held, int frames, Stop stop) {
    put(*n.w);
    auto seg = std::make_shared<Segment>();
    seg->parent = n.seg;
    int k = 0;
    for (; k < frames && !stop(); k++) {
        step_frame(held);
        seg->held.push_back(held);
    }
    n.seg = seg;
    take(*n.w);
    return k;
}

static bool load_route(const std::string& dir, int diff, int stage) {
    route.clear();
    if (!dir.empty()) {
        const std::string file =
            dir + "/" KV_STAGE_FILE_PREFIX + std::to_string(diff) + std::to_string(stage) + ".route";
        FILE* f = std::fopen(file.c_str(), "r");
        if (f) {
            std::fclose(f);
            if (read_route(file, route) != 0) return false;
        }
    }
    if (route.empty() || route.back().kind != STEP_GOAL) route.push_back(RouteStep{STEP_GOAL, 0, 0, 0, 0, 0});
    field.tx = field.ty = -1;
    return true;
}

static std::string script_text(const std::vector<int>& script) {
    const char letters[6] = {'L', 'R', 'U', 'D', 'J', 'S'};
    std::string text;
    int last = -2;
    for (size_t f = 0; f < script.size(); f++) {
        const int h = script[f];
        if (h == last) continue;
        last = h;
        std::string held;
        for (int b = 0; b < 6; b++)
            if (h & (1 << b)) held += letters[b];
        if (held.empty()) held = "-";
        text += std::to_string(f) + " " + held + "\n";
    }
    return text;
}

int main(int argc, char** argv) {
    int diff = 0, stage = 0, seed = 1, lives = 3;
    bool run = false;
    Search o{48, 8, 4200};
    std::string out, routes;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto text = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "stagebot: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        auto next = [&]() -> int { return std::atoi(text().c_str()); };
        if (a == "--difficulty")
            diff = next();
        else if (a == "--stage-index")
            stage = next();
        else if (a == "--seed")
            seed = next();
        else if (a == "--lives")
            lives = next();
        else if (a == "--beam")
            o.beam = next();
        else if (a == "--segment")
            o.segment = next();
        else if (a == "--max-frames")
            o.max_frames = next();
        else if (a == "--routes")
            routes = text();
        else if (a == "--run")
            run = true;
        else if (a == "--out")
            out = text();
        else {
            std::fprintf(stderr, "stagebot: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (diff < 0 || diff >= DIFFICULTY_COUNT || stage < 0 || stage >= STAGES_PER_RUN || o.beam < 1 || o.segment < 1) {
        std::fprintf(stderr, "stagebot: difficulty is 0..%d, stage index 0..%d, beam and segment at least 1\n",
                     DIFFICULTY_COUNT - 1, STAGES_PER_RUN - 1);
        return 2;
    }
    FILE* old_save = std::fopen("save", "rb");
    if (old_save) {
        std::fclose(old_save);
        std::fprintf(stderr, "stagebot: a file 'save' is here; run in a directory without one (replays start fresh)\n");
        return 2;
    }

    // The simulator's start-up for --start stage; the bot gives every frame its buttons.
    init_platform_tables();
    open_session(INPUT_GIVEN, DEVICES_NONE);
    const GameStart start = {START_STAGE, diff, stage, lives};
    game_begin((uint32_t)seed, 0, &start, nullptr, 0);

    Node node;
    node.w = std::make_shared<World>();
    take(*node.w);
    node.step = 0;
    node.value = 0;
    node.cleared_frame = -1;
    int frame = 0;
    std::string header;
    for (int s = stage; s <= (run ? STAGES_PER_RUN - 1 : stage); s++) {
        if (!load_route(routes, diff, s)) return 1;
        const Node clear = search_stage(node, frame, o);
        if (clear.cleared_frame < 0) {
            std::fprintf(stderr, "stagebot: no clear of " KV_STAGE_FILE_PREFIX "%d%d within %d frames\n", diff, s,
                         o.max_frames);
            if (!out.empty() && last_frontier.seg) {
                FILE* f = std::fopen(out.c_str(), "w");
                if (f) {
                    std::fputs(
                        ("# no clear: the best line of play at its end\n" + script_text(script_of(last_frontier.seg)))
                            .c_str(),
                        f);
                    std::fclose(f);
                }
            }
            return 1;
        }
        // The clear is seen after the frame's logic; the time left is the clock of that frame.
        const int time = clear.w->stage.time_left;
        std::printf(KV_STAGE_FILE_PREFIX "%d%d cleared at frame %d, time left %d frames (%.1f s), score %d\n", diff, s,
                    clear.cleared_frame, time, time / 60.0, clear.w->stage.score);
        if (!run) {
            header = "# clear at frame " + std::to_string(clear.cleared_frame) + ", time left " + std::to_string(time) +
                     " frames; found by stagebot for " KV_STAGE_FILE_PREFIX + std::to_string(diff) + std::to_string(s) +
                     " (seed " + std::to_string(seed) + ")\n";
            node = clear;
            break;
        }
        // Trim the clearing segment to the clear, then ride out the clear sequence
        // until the next stage has started or the ending is there.
        std::vector<int> full = script_of(clear.seg);
        full.resize(clear.cleared_frame + 1);
        node = clear;
        node.seg = std::make_shared<Segment>();
        node.seg->held = full;
        frame = clear.cleared_frame + 1;
        frame +=
            coast(node, 0, 1200, [&] { return game_mode == MODE_ENDING || (stage_index != s && !mode_enter_pending); });
        if (s < STAGES_PER_RUN - 1 && (game_mode != MODE_STAGE || stage_index != s + 1)) {
            std::fprintf(stderr, "stagebot: stage %d did not hand over to the next one\n", s);
            return 1;
        }
    }
    if (run) {
        // The ending: wait for its fade to open, press jump once, and let it close:
        // leaving the ending writes the save.
        if (game_mode != MODE_ENDING) {
            std::fprintf(stderr, "stagebot: the run did not reach the ending\n");
            return 1;
        }
        frame += coast(node, 0, 600, [] { return !mode_enter_pending && !fade_closing && fade_value == 0; });
        frame += coast(node, HELD_JUMP, 1, [] { return false; });
        frame += coast(node, 0, 600, [] { return game_mode != MODE_ENDING; });
        if (game_mode != MODE_OPENING) {
            std::fprintf(stderr, "stagebot: the ending was not left\n");
            return 1;
        }
        std::remove("save");  // written by the ending; the bot leaves the directory as it found it
        const int* t = save_data.treasure[diff];
        header = "# run on difficulty " + std::to_string(diff) + ": ending left at frame " + std::to_string(frame - 1) +
                 ", score " + std::to_string(score) + ", treasures " + (t[0] ? "A" : "-") + (t[1] ? "B" : "-") +
                 (t[2] ? "C" : "-") + "; found by stagebot (seed " + std::to_string(seed) + ")\n";
        std::printf("%s", header.c_str());
    }
    std::vector<int> script = script_of(node.seg);
    if (!run) script.resize(node.cleared_frame + 1);
    const std::string text = header + script_text(script);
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
    return 0;
}
