// The alarm sound and the main window's font: chosen, stored in the settings map and used at
// once, without waiting for "保存".
#include <exception>
#include <filesystem>
#include <string>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/panel.h>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/value.h"
#include "preferences/settings_dialog.h"

namespace {

// The stored path's own name for the chooser: GTK's chooser takes the folder apart, and a
// stored Windows path is one name here that names no file.
wxString preset_name(const core::Value& stored) {
    if (!stored.is_str()) return wxString();
    return ui::text(std::filesystem::path(stored.as_str()).filename().string());
}

}  // namespace

void D2_SettingsDialog::OnChangeSound(wxCommandEvent&) {
    D0_MainFrame& f = *parent_;
    // The data folder is fixed at start, so FD_CHANGE_DIR moves nothing but the next start folder.
    wxFileDialog dialog(this, ui::text("Choose a file"), wxGetCwd(), preset_name(f.setting("sound_file_path")),
                        ui::text("WAV|*.wav"), wxFD_OPEN | wxFD_CHANGE_DIR | wxFD_FILE_MUST_EXIST | wxFD_PREVIEW);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string path = ui::utf8(dialog.GetPath());
    std::string stored = path;
    try {
        f.PlaySound(path);
    } catch (const std::exception&) {
        // A file the player refuses would fail every alarm: the default beep takes its place.
        stored.clear();
    }
    f.settings.as_dict().set("sound_file_path", core::Value(stored));
}

void D2_SettingsDialog::OnChangeFont(wxCommandEvent&) {
    D0_MainFrame& f = *parent_;
    wxFont font;
    if (btnFont->GetValue()) {
        wxFontData data;
        data.EnableEffects(true);
        data.SetInitialFont(f.GetFont());
        wxFontDialog dialog(this, data);
        if (dialog.ShowModal() != wxID_OK) return;
        font = dialog.GetFontData().GetChosenFont();
        if (!font.IsOk()) return;
        f.settings.as_dict().set("font", core::Value(ui::utf8(font.GetNativeFontInfoDesc())));
        btnFont->SetFont(font);  // the label previews the choice
        Layout();
    } else {
        font = GetFont();
        f.settings.as_dict().set("font", core::Value(""));
    }
    // Only the window and its panel's own controls now; everything else at the next start.
    f.SetFont(font);
    for (wxWindow* child : f.panel->GetChildren()) child->SetFont(font);
    f.Layout();
    f.Refresh();
}
