// MODE_STAGE's frame: entry, one frame of stage logic, the picture.
#include "screens/stage_screen.h"

#include "mode/mode_request.h"
#include "platform/draw.h"
#include "platform/main_loop.h"
#include "screens/background_draw.h"
#include "screens/stage_draw.h"
#include "screens/overlay_draw.h"
#include "stage/flow.h"

void stage_frame() {
    if (mode_enter_pending) {
        mode_enter_pending = 0;
        start_stage();
    }
    stage_logic();
    if (!late_frame) {
        // Asked only after the logic has run, because the answer depends on the background kind
        // and camera that draw_stage reads next; without the clear, uncovered pixels would keep
        // old contents.
        if (!background_covers_screen()) clear_screen();
        draw_stage();
        present_screen();
    }
}
