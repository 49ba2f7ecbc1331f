// Stand-in for the task editor's opener: no editor yet, so every opening counts as cancelled.
#include <wx/listctrl.h>

#include "app/main_frame.h"

int D0_MainFrame::OnTaskList_DoubleClick(wxListEvent& evt) { return OnTaskList_DoubleClick(evt.GetIndex()); }

int D0_MainFrame::OnTaskList_DoubleClick(long row) {
    currentItem = row;
    return wxID_CANCEL;
}
