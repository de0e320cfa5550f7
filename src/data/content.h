// The game's content, by id: the sounds, the images and the tunes that
// data/ holds, with the file each id is loaded from. The platform gives the
// services (sound slots and requests, texture slots, the music library); which
// sound, image or tune sits where is the game's, written here.
#pragma once

// The twenty sounds, by slot: SND_x plays data/N.wav, built from
// assets/sounds/NN-x.sfx.
enum {
    SND_TREASURE = 0,
    SND_CLOCK_BEEP = 1,
    SND_CAT_DEATH = 2,
    SND_GOAL = 3,
    SND_CAT_HURT = 4,
    SND_ENEMY_DEFEATED = 5,
    SND_BOSS_DEFEATED = 6,
    SND_HARD_LANDING = 7,
    SND_FOOTSTEP = 8,
    SND_SHOT_SMALL = 9,  // the medium and large shots follow: 9 + shot size
    SND_SHOT_MEDIUM = 10,
    SND_SHOT_LARGE = 11,
    SND_BLAST = 12,
    SND_FEVER_FLYER = 13,
    SND_FEVER_SPARKLE = 14,
    SND_BLOCK_BROKEN = 15,
    SND_JUMP = 16,
    SND_MENU_CONFIRM = 17,
    SND_SPRING = 18,
    SND_SECOND_JUMP = 19,
};

enum { SOUND_FILES = 20 };  // data/0.wav .. data/19.wav, slots 0..19

// Slot numbers of the eleven images.
enum {
    TEX_NEKO = 0,
    TEX_ENEMY = 16,
    TEX_MAP0 = 32,
    TEX_MAP1 = 33,
    TEX_EFFECT = 48,
    TEX_FONT0 = 80,
    TEX_HEART = 81,
    TEX_TITLE = 112,
    TEX_VESTRIL = 113,
    TEX_BACK0 = 128,
    TEX_BACK1 = 129,
};

// The eight tunes: TUNE_x is the file data/N.pttune, built from assets/tunes/N.tune.
enum TuneId {
    TUNE_MEADOW_RUN = 0,       // stage music
    TUNE_CRYSTAL_CAVERNS = 1,  // stage music
    TUNE_TITLE = 2,
    TUNE_CLIFFSIDE_DASH = 3,  // stage music
    TUNE_STAGE_CLEARED = 4,   // played once
    TUNE_LIFE_LOST = 5,       // played once
    TUNE_ENDING = 6,
    TUNE_FINAL_ASCENT = 7,  // stage music
};

// change_tune (platform/tune.h) with the file of tune `tune` ("data/%d.pttune").
void play_tune(int tune);
