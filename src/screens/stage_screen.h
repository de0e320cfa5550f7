// The frame function of MODE_STAGE: the stage's logic (stage/flow.h) and
// its picture (screens/stage_draw.h).
#pragma once

// Entry step (start_stage) when mode_enter_pending is set, then the stage's
// logic, then the picture unless late_frame is set.
void stage_frame();
