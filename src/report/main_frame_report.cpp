// Stand-in for the export command of the main window.
#include "app/main_frame.h"

void D0_MainFrame::OnButtonExport(wxCommandEvent&) {}
