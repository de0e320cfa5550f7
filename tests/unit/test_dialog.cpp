// The start-up question's rules (keys, mouse, close), its glyph table cut
// from Unifont at build time, and its painted picture.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <vector>

namespace {

// Answer after a sequence of keys, from a fresh dialog.
int answer_after(std::vector<int> keys) {
    DialogState s;
    dialog_reset(&s);
    for (int k : keys) {
        if (s.answer != DIALOG_NO_ANSWER) break;
        dialog_key(&s, k);
    }
    return s.answer;
}

}  // namespace

TEST(Dialog, KeysAnswerOrMoveTheFocus) {
    EXPECT_EQ(answer_after({SDLK_y}), 1);
    EXPECT_EQ(answer_after({SDLK_n}), 0);
    EXPECT_EQ(answer_after({SDLK_RIGHT, SDLK_y}), 1);  // y answers whatever the focus
    EXPECT_EQ(answer_after({SDLK_ESCAPE}), 0);
    EXPECT_EQ(answer_after({SDLK_RETURN}), 1);  // Yes has the focus at first
    EXPECT_EQ(answer_after({SDLK_SPACE}), 1);
    EXPECT_EQ(answer_after({SDLK_RIGHT, SDLK_RETURN}), 0);
    EXPECT_EQ(answer_after({SDLK_RIGHT, SDLK_RIGHT, SDLK_SPACE}), 0);
    EXPECT_EQ(answer_after({SDLK_RIGHT, SDLK_LEFT, SDLK_RETURN}), 1);
    EXPECT_EQ(answer_after({SDLK_TAB, SDLK_RETURN}), 0);
    EXPECT_EQ(answer_after({SDLK_TAB, SDLK_TAB, SDLK_RETURN}), 1);
    EXPECT_EQ(answer_after({SDLK_a, SDLK_UP, SDLK_F1}), DIALOG_NO_ANSWER);
}

TEST(Dialog, MouseAndClose) {
    DialogState s;
    dialog_reset(&s);
    dialog_click(&s, 5, 5);
    EXPECT_EQ(s.answer, DIALOG_NO_ANSWER);
    const DialogRect& no = dialog_no_button;
    dialog_click(&s, no.x + no.w, no.y);  // just right of it
    EXPECT_EQ(s.answer, DIALOG_NO_ANSWER);
    dialog_click(&s, no.x + no.w - 1, no.y + no.h - 1);
    EXPECT_EQ(s.answer, 0);
    dialog_reset(&s);
    dialog_click(&s, dialog_yes_button.x, dialog_yes_button.y);
    EXPECT_EQ(s.answer, 1);
    dialog_reset(&s);
    dialog_close(&s);
    EXPECT_EQ(s.answer, 0);
}

TEST(Dialog, EveryCharacterHasItsUnifontGlyph) {
    // The question as UTF-8 code points, and the button labels.
    const uint32_t question[] = {0x30D5, 0x30EB, 0x30B9, 0x30AF, 0x30EA, 0x30FC, 0x30F3,
                                 0x306B, 0x3057, 0x307E, 0x3059, 0x304B, 0xFF1F};
    EXPECT_STREQ(dialog_question, "フルスクリーンにしますか？");
    for (uint32_t c : question) {
        const DialogGlyph* g = dialog_find_glyph(c);
        ASSERT_NE(g, nullptr) << std::hex << c;
        EXPECT_EQ(g->width, 16);
        int ink = 0;
        for (int r = 0; r < 16; r++) ink += g->rows[r] != 0;
        EXPECT_GT(ink, 0) << std::hex << c;
    }
    for (char c : std::string("YesNo")) {
        const DialogGlyph* g = dialog_find_glyph((uint32_t)c);
        ASSERT_NE(g, nullptr) << c;
        EXPECT_EQ(g->width, 8);
        EXPECT_EQ(g->rows[0] & 0xff, 0);  // narrow glyphs use the high byte only
    }
    // Unifont's 'Y': its arms start at row 4 in the outer columns 1 and 7.
    EXPECT_EQ(dialog_find_glyph('Y')->rows[3], 0);
    EXPECT_EQ(dialog_find_glyph('Y')->rows[4], 0x4100);
    EXPECT_EQ(dialog_find_glyph('Z'), nullptr);  // only the needed glyphs are carried
    for (int i = 1; i < dialog_glyph_count; i++) ASSERT_LT(dialog_glyphs[i - 1].code, dialog_glyphs[i].code);
}

TEST(Dialog, PaintShowsTheQuestionAndTheFocusedButton) {
    std::vector<uint32_t> px(DIALOG_WIDTH * DIALOG_HEIGHT);
    DialogState s;
    dialog_reset(&s);
    dialog_paint(px.data(), DIALOG_WIDTH, &s);
    uint32_t face = px[0];
    // The question's ink: 13 full-width glyphs, 208 pixels wide, centred, rows 28..43.
    int ink = 0, left = DIALOG_WIDTH, right = -1;
    for (int y = 28; y < 44; y++)
        for (int x = 0; x < DIALOG_WIDTH; x++)
            if (px[y * DIALOG_WIDTH + x] != face) {
                ink++;
                left = x < left ? x : left;
                right = x > right ? x : right;
            }
    EXPECT_GT(ink, 200);
    EXPECT_GE(left, (DIALOG_WIDTH - 208) / 2);
    EXPECT_LT(right, (DIALOG_WIDTH + 208) / 2);
    // The focus frame is drawn on Yes first, then on No.
    const DialogRect& yes = dialog_yes_button;
    const DialogRect& no = dialog_no_button;
    uint32_t yes_edge = px[(yes.y + 1) * DIALOG_WIDTH + yes.x + 1];
    uint32_t no_edge = px[(no.y + 1) * DIALOG_WIDTH + no.x + 1];
    EXPECT_NE(yes_edge, no_edge);
    dialog_key(&s, SDLK_RIGHT);
    dialog_paint(px.data(), DIALOG_WIDTH, &s);
    EXPECT_EQ(px[(no.y + 1) * DIALOG_WIDTH + no.x + 1], yes_edge);
    EXPECT_EQ(px[(yes.y + 1) * DIALOG_WIDTH + yes.x + 1], no_edge);
}
