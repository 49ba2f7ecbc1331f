// The tray icon follows the setting task_bar: every change of it is followed by this call.
#include "app/main_frame.h"
#include "app/tray_icon.h"
#include "core/value.h"

void D0_MainFrame::SetTaskBar() {
    if (core::truthy(setting("task_bar"))) {
        if (!tbIcon) tbIcon = new CustomTaskBarIcon(this);
    } else if (tbIcon) {
        tbIcon->RemoveIcon();
        tbIcon->Destroy();
        tbIcon = nullptr;
    }
}
