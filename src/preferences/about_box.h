// The About box: the toolkit's generic one, shown modally, with its button and title in Chinese.
// GTK's native box is labelled only in the locale's language (English under LANG=C) and is no
// dialog the end of a session could end.
#pragma once

#include <wx/aboutdlg.h>
#include <wx/generic/aboutdlgg.h>

class AboutBox : public wxGenericAboutDialog {
public:
    explicit AboutBox(const wxAboutDialogInfo& info, wxWindow* parent = nullptr);
};
