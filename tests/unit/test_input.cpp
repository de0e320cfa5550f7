// The hold-counter rule, the binding codes (keys and joystick axes/buttons),
// the key swap and the mouse counters, fed with key-state arrays and joystick
// samples instead of SDL.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <string.h>
#include <vector>

namespace {

struct InputRig : ::testing::Test {
    uint8_t keys[SDLK_LAST];
    JoystickSample sticks[JOYSTICK_COUNT];
    void SetUp() override {
        memset(keys, 0, sizeof keys);
        memset(sticks, 0, sizeof sticks);
        set_default_bindings();
    }
    void frame() { count_buttons(keys, SDLK_LAST, sticks); }
};

}  // namespace

TEST_F(InputRig, PressHoldRelease) {
    std::vector<int> seen;
    keys[SDLK_z] = 1;
    for (int i = 0; i < 3; i++) {
        frame();
        seen.push_back(button_hold[BUTTON_JUMP]);
    }
    keys[SDLK_z] = 0;
    frame();
    seen.push_back(button_hold[BUTTON_JUMP]);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(button_hold[BUTTON_SHOT], -1);
}

TEST_F(InputRig, CounterStopsAt3600) {
    keys[SDLK_RIGHT] = 1;
    for (int i = 0; i < 3700; i++) frame();
    EXPECT_EQ(button_hold[BUTTON_RIGHT], 3600);
    frame();
    EXPECT_EQ(button_hold[BUTTON_RIGHT], 3600);
}

TEST_F(InputRig, TwoActiveBindingsCountOnce) {
    keys[SDLK_LEFT] = 1;
    sticks[0].axis_x = -32768;
    frame();
    frame();
    EXPECT_EQ(button_hold[BUTTON_LEFT], 1);
}

TEST_F(InputRig, BindingCodes) {
    struct Case {
        int code;
        int axis_x, axis_y, button;  // joystick 0 (button -1: none pressed)
        int expect;
    };
    // clang-format off
    const Case cases[] = {
        {512, -16384, 0, -1, 1},  // x axis left at the threshold
        {512, -16383, 0, -1, 0},  // just short of it
        {513, 16384, 0, -1, 1},   // x axis right
        {513, 16383, 0, -1, 0},
        {514, 0, -16384, -1, 1},  // y axis up
        {515, 0, 32767, -1, 1},   // y axis down
        {515, 0, -32768, -1, 0},
        {516, -32768, -32768, -1, 0},  // e = 4..7 name nothing
        {520, 0, 0, 0, 1},        // button 0
        {531, 0, 0, 11, 1},       // button 11
        {532, 0, 0, 11, 0},       // "button 12" names nothing
        {576, -32768, 0, -1, 0},  // joystick 1's axis: not joystick 0
        {1024, 0, 0, 0, 0},       // beyond the joystick codes
        {-1, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        memset(sticks, 0, sizeof sticks);
        sticks[0].axis_x = c.axis_x;
        sticks[0].axis_y = c.axis_y;
        if (c.button >= 0) sticks[0].buttons[c.button] = 1;
        EXPECT_EQ(binding_active(c.code, keys, SDLK_LAST, sticks), c.expect) << "code " << c.code;
    }
    // Joystick 3's button 2 is code 512 + 192 + 10.
    sticks[3].buttons[2] = 1;
    EXPECT_EQ(binding_active(714, keys, SDLK_LAST, sticks), 1);
    // Key codes beyond SDL's key array read as released, never out of bounds.
    EXPECT_EQ(binding_active(511, keys, SDLK_LAST, sticks), 0);
    keys[SDLK_x] = 1;
    EXPECT_EQ(binding_active(SDLK_x, keys, SDLK_x, sticks), 0);
    EXPECT_EQ(binding_active(SDLK_x, keys, SDLK_x + 1, sticks), 1);
}

TEST_F(InputRig, DefaultJoystickButtonsJumpAndShoot) {
    sticks[0].buttons[3] = 1;
    sticks[0].buttons[2] = 1;
    frame();
    EXPECT_EQ(button_hold[BUTTON_JUMP], 0);
    EXPECT_EQ(button_hold[BUTTON_SHOT], 0);
    for (int i = 6; i < BUTTON_COUNT; i++) EXPECT_EQ(button_hold[i], -1);
}

TEST_F(InputRig, KeySwapTradesZAndXAndHidesTheHeldKey) {
    keys[SDLK_z] = 1;
    frame();  // z chose the menu item: JUMP reads 0
    apply_key_swap(1);
    frame();
    EXPECT_EQ(button_hold[BUTTON_SHOT], 2);  // z now shoots, and it is no fresh press
    EXPECT_EQ(button_hold[BUTTON_JUMP], -1);
    keys[SDLK_z] = 0;
    keys[SDLK_x] = 1;
    frame();
    EXPECT_EQ(button_hold[BUTTON_JUMP], 0);
    EXPECT_EQ(button_hold[BUTTON_SHOT], -1);

    // Any flag other than 0 means swapped; 0 restores the defaults.
    apply_key_swap(7);
    EXPECT_EQ(button_binding[BUTTON_JUMP][0], SDLK_x);
    EXPECT_EQ(button_binding[BUTTON_SHOT][0], SDLK_z);
    apply_key_swap(0);
    EXPECT_EQ(button_binding[BUTTON_JUMP][0], SDLK_z);
    EXPECT_EQ(button_binding[BUTTON_SHOT][0], SDLK_x);
    EXPECT_EQ(button_binding[BUTTON_JUMP][2], 523);  // the joystick bindings stay
}

TEST(Mouse, CountersFollowTheButtonMask) {
    reset_mouse();
    EXPECT_EQ(mouse_left_hold, -1);
    count_mouse(10, 20, 1);  // left
    count_mouse(11, 21, 1 | 4);
    EXPECT_EQ(mouse_x, 11);
    EXPECT_EQ(mouse_y, 21);
    EXPECT_EQ(mouse_left_hold, 1);
    EXPECT_EQ(mouse_right_hold, 0);
    count_mouse(0, 0, 2);  // middle only: both counters released
    EXPECT_EQ(mouse_left_hold, -1);
    EXPECT_EQ(mouse_right_hold, -1);
    for (int i = 0; i < 4000; i++) count_mouse(0, 0, 4);
    EXPECT_EQ(mouse_right_hold, 3600);
    EXPECT_EQ(mouse_left_hold, -1);
}
