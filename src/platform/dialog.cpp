// The full-screen question, asked before the game window exists. Linux has
// no system message box, so this is a small software-drawn SDL window: the
// question in Unifont glyphs and two buttons. Y and N answer at once, the
// arrows and Tab move the focus, Return and Space answer the focused button
// (Yes at first), Escape or closing the window answers No; a click on a
// button answers it. Setting up SDL's video costs about 50 ms, so for a window
// answer video stays up and init_platform's video mode replaces the question's
// window; a full-screen answer shuts video down first (see ask_fullscreen).
// The window is drawn without OpenGL, which the game window then sets up once.
#include "platform/dialog.h"
#include "platform/outside_quit.h"

#include <stdlib.h>
#include <string.h>
#include <SDL.h>

// Switches of sdl12-compat and SDL 2, read from the environment, that the
// question sets while it runs unless the user gave them. `for_game`: left set
// for the game window on a window answer.
struct DialogSwitch {
    const char* name;
    const char* value;
    int for_game;
};
static const DialogSwitch dialog_switches[] = {
    // sdl12-compat's scaling of a GL program's picture to its window: read
    // when video starts, not when the mode is set; init_platform wants it off
    // for the window and full screen alike (see there).
    {"SDL12COMPAT_OPENGL_SCALING", "0", 1},
    // A 320 x 120 picture needs no OpenGL: SDL 2 would draw it through a GL
    // renderer and, on Linux, first open a hidden GL window to read the
    // driver's name, about 200 ms with a software GL.
    {"SDL_RENDER_DRIVER", "software", 0},
    {"SDL_FRAMEBUFFER_ACCELERATION", "0", 0},
};
enum {
    SWITCH_COUNT = sizeof dialog_switches / sizeof dialog_switches[0],
};
static int switch_set[SWITCH_COUNT];  // 1 where the question set the switch

static void set_switches() {
    for (int i = 0; i < SWITCH_COUNT; i++) {
        switch_set[i] = getenv(dialog_switches[i].name) == 0;
        if (switch_set[i]) setenv(dialog_switches[i].name, dialog_switches[i].value, 1);
    }
}

// Unsets the switches the question set; those for the game too when `all`.
static void take_back_switches(int all) {
    for (int i = 0; i < SWITCH_COUNT; i++)
        if (switch_set[i] && (all || !dialog_switches[i].for_game)) {
            unsetenv(dialog_switches[i].name);
            switch_set[i] = 0;
        }
}

const char dialog_title[] = "KESTAVIM";
const char dialog_question[] = "フルスクリーンにしますか？";
static const char yes_label[] = "Yes";
static const char no_label[] = "No";

const DialogRect dialog_yes_button = {56, 72, 88, 30};
const DialogRect dialog_no_button = {176, 72, 88, 30};

// Colours, 0x00RRGGBB.
static const uint32_t COLOR_FACE = 0xEEEEEE;
static const uint32_t COLOR_TEXT = 0x101010;
static const uint32_t COLOR_BUTTON = 0xFAFAFA;
static const uint32_t COLOR_EDGE = 0x808080;
static const uint32_t COLOR_FOCUS = 0x2A62C9;

void dialog_reset(DialogState* state) {
    state->focus = DIALOG_FOCUS_YES;
    state->answer = DIALOG_NO_ANSWER;
}

void dialog_key(DialogState* state, int sym) {
    switch (sym) {
    case SDLK_y: state->answer = 1; break;
    case SDLK_n:
    case SDLK_ESCAPE: state->answer = 0; break;
    case SDLK_LEFT: state->focus = DIALOG_FOCUS_YES; break;
    case SDLK_RIGHT: state->focus = DIALOG_FOCUS_NO; break;
    case SDLK_TAB: state->focus = state->focus == DIALOG_FOCUS_YES ? DIALOG_FOCUS_NO : DIALOG_FOCUS_YES; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: state->answer = state->focus == DIALOG_FOCUS_YES ? 1 : 0; break;
    default: break;
    }
}

static int inside(const DialogRect* r, int x, int y) {
    return x >= r->x && x < r->x + r->w && y >= r->y && y < r->y + r->h;
}

void dialog_click(DialogState* state, int x, int y) {
    if (inside(&dialog_yes_button, x, y)) {
        state->focus = DIALOG_FOCUS_YES;
        state->answer = 1;
    } else if (inside(&dialog_no_button, x, y)) {
        state->focus = DIALOG_FOCUS_NO;
        state->answer = 0;
    }
}

void dialog_close(DialogState* state) { state->answer = 0; }

const DialogGlyph* dialog_find_glyph(uint32_t code) {
    int lo = 0, hi = dialog_glyph_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (dialog_glyphs[mid].code == code) return &dialog_glyphs[mid];
        if (dialog_glyphs[mid].code < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

// Next code point of a UTF-8 string; advances *p. Broken bytes read as '?'.
static uint32_t next_code(const char** p) {
    const unsigned char* s = (const unsigned char*)*p;
    uint32_t c = s[0];
    int extra = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    if (extra < 0) {
        *p += 1;
        return '?';
    }
    c &= extra == 0 ? 0x7f : extra == 1 ? 0x1f : extra == 2 ? 0x0f : 0x07;
    for (int i = 1; i <= extra; i++) {
        if ((s[i] & 0xc0) != 0x80) {
            *p += i;
            return '?';
        }
        c = c << 6 | (s[i] & 0x3f);
    }
    *p += extra + 1;
    return c;
}

// Width in pixels of a UTF-8 text in the glyph table (8 for a missing glyph).
static int text_width(const char* text) {
    int w = 0;
    while (*text) {
        const DialogGlyph* g = dialog_find_glyph(next_code(&text));
        w += g ? g->width : 8;
    }
    return w;
}

static void fill(uint32_t* pixels, int pitch, int x, int y, int w, int h, uint32_t color) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (i >= 0 && i < DIALOG_WIDTH && j >= 0 && j < DIALOG_HEIGHT) pixels[j * pitch + i] = color;
}

static void frame(uint32_t* pixels, int pitch, const DialogRect* r, int thickness, uint32_t color) {
    fill(pixels, pitch, r->x, r->y, r->w, thickness, color);
    fill(pixels, pitch, r->x, r->y + r->h - thickness, r->w, thickness, color);
    fill(pixels, pitch, r->x, r->y, thickness, r->h, color);
    fill(pixels, pitch, r->x + r->w - thickness, r->y, thickness, r->h, color);
}

// Draws a text with its top-left at (x, y); a missing glyph shows as a hollow box.
static void text(uint32_t* pixels, int pitch, int x, int y, const char* s, uint32_t color) {
    while (*s) {
        const DialogGlyph* g = dialog_find_glyph(next_code(&s));
        if (!g) {
            DialogRect box = {x + 1, y + 2, 6, 12};
            frame(pixels, pitch, &box, 1, color);
            x += 8;
            continue;
        }
        for (int r = 0; r < 16; r++)
            for (int c = 0; c < g->width; c++)
                if (g->rows[r] & (0x8000 >> c)) fill(pixels, pitch, x + c, y + r, 1, 1, color);
        x += g->width;
    }
}

static void button(uint32_t* pixels, int pitch, const DialogRect* r, const char* label, int focused) {
    fill(pixels, pitch, r->x, r->y, r->w, r->h, COLOR_BUTTON);
    frame(pixels, pitch, r, focused ? 2 : 1, focused ? COLOR_FOCUS : COLOR_EDGE);
    text(pixels, pitch, r->x + (r->w - text_width(label)) / 2, r->y + (r->h - 16) / 2, label, COLOR_TEXT);
}

void dialog_paint(uint32_t* pixels, int pitch, const DialogState* state) {
    fill(pixels, pitch, 0, 0, DIALOG_WIDTH, DIALOG_HEIGHT, COLOR_FACE);
    text(pixels, pitch, (DIALOG_WIDTH - text_width(dialog_question)) / 2, 28, dialog_question, COLOR_TEXT);
    button(pixels, pitch, &dialog_yes_button, yes_label, state->focus == DIALOG_FOCUS_YES);
    button(pixels, pitch, &dialog_no_button, no_label, state->focus == DIALOG_FOCUS_NO);
}

static void show(SDL_Surface* screen, const uint32_t* pixels) {
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0) return;
    for (int y = 0; y < DIALOG_HEIGHT && y < screen->h; y++) {
        uint8_t* row = (uint8_t*)screen->pixels + y * screen->pitch;
        for (int x = 0; x < DIALOG_WIDTH && x < screen->w; x++) {
            uint32_t c = pixels[y * DIALOG_WIDTH + x];
            Uint32 v = SDL_MapRGB(screen->format, (Uint8)(c >> 16), (Uint8)(c >> 8), (Uint8)c);
            memcpy(row + x * screen->format->BytesPerPixel, &v, screen->format->BytesPerPixel);
        }
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

// Shuts video down again; the game then starts it afresh, without the question's switches.
static void shut_down() {
    SDL_Quit();
    take_back_switches(1);
}

int ask_fullscreen() {
    require_display();
    set_switches();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        shut_down();
        return 0;
    }
    require_visible_video();
    // The game's name, which a window manager shows in the title bar (an
    // empty caption reads "Unnamed Window" there).
    SDL_WM_SetCaption(dialog_title, dialog_title);
    SDL_Surface* screen = SDL_SetVideoMode(DIALOG_WIDTH, DIALOG_HEIGHT, 32, SDL_SWSURFACE);
    if (!screen || screen->format->BytesPerPixel < 2) {
        shut_down();
        return 0;
    }
    watch_display();
    static uint32_t pixels[DIALOG_WIDTH * DIALOG_HEIGHT];
    DialogState state;
    dialog_reset(&state);
    dialog_paint(pixels, DIALOG_WIDTH, &state);
    show(screen, pixels);
    while (state.answer == DIALOG_NO_ANSWER) {
        // A quit signal does not wake a wait for events, so the queue is
        // looked at every 10 ms instead.
        if (outside_quit_asked()) return DIALOG_QUIT;
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            SDL_Delay(10);
            continue;
        }
        int focus = state.focus;
        switch (event.type) {
        case SDL_KEYDOWN: dialog_key(&state, event.key.keysym.sym); break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) dialog_click(&state, event.button.x, event.button.y);
            break;
        case SDL_QUIT: dialog_close(&state); break;
        case SDL_VIDEOEXPOSE: show(screen, pixels); break;
        default: break;
        }
        if (state.focus != focus) {
            dialog_paint(pixels, DIALOG_WIDTH, &state);
            show(screen, pixels);
        }
    }
    int answer = state.answer == 1 ? 1 : 0;
    // What the question's window still has queued (a key's release, window
    // events) is the question's, not the game's: shutting video down dropped it.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    take_back_switches(0);
    return answer;
}
