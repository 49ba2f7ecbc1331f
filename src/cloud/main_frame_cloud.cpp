// Stand-ins for the sync methods of the main window: without the sync worker there is nothing
// to start or collect.
#include "app/main_frame.h"
#include "core/value.h"

void D0_MainFrame::CloudGoSync(bool) {
    if (core::is_empty_text(setting("user_id")) || core::is_empty_text(setting("password"))) return;
}

void D0_MainFrame::CloudCheckInBoxTasks() {}
