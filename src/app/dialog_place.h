// Where a dialog opens: centred over its parent, every time, under any window manager.
#pragma once

#include <wx/gdicmn.h>
#include <wx/toplevel.h>

namespace ui {

// Gives the dialog its client size, lays it out and centres it over its parent. The client size is
// what has wxGTK show the dialog at once where it is put: without one, while the toolkit has no
// frame size of the window manager's to go by (the main window not framed yet at the start of a
// run, or hidden in the tray), it waits for that size and leaves the place to the manager, which
// puts the dialog in the screen's corner. wxGTK takes a size equal to the current one for none,
// so such a size passes through another one first.
void centre_at_client_size(wxTopLevelWindow& dialog, wxSize client);

}  // namespace ui
