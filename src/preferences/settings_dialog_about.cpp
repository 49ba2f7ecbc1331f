// The About box, and wiping the local data, which ends the program without saving.
#include <filesystem>
#include <string>
#include <vector>

#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/tray_icon.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "preferences/about_box.h"
#include "preferences/local_data.h"
#include "preferences/settings_dialog.h"
#include "preferences/site_links.h"

namespace {

// The program's icon at 48 × 48, or no icon when the file is missing or unreadable.
wxIcon about_icon() {
    wxIcon icon;
    const std::filesystem::path path = core::get_resource_path("resource/favicon.ico");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return icon;
    wxLogNull quiet;
    wxBitmap bitmap(ui::text(path.string()), wxBITMAP_TYPE_ANY);
    if (!bitmap.IsOk()) return icon;
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(48, 48, wxIMAGE_QUALITY_HIGH);
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

}  // namespace

wxAboutDialogInfo D2_SettingsDialog::about_info() const {
    wxAboutDialogInfo info;
    info.SetName(ui::text(std::string(core::C_TITLE) + " "));
    info.SetVersion(ui::text(core::C_VERSION));
    info.SetDescription(wxString());
    info.SetWebSite(ui::text(preferences::home_page_url()), ui::text(preferences::site_host()));
    const wxIcon icon = about_icon();
    if (icon.IsOk()) info.SetIcon(icon);
    return info;
}

void D2_SettingsDialog::OnAbout(wxCommandEvent&) {
    AboutBox box(about_info());
    box.ShowModal();
}

void D2_SettingsDialog::OnCleanLocalData(wxCommandEvent&) {
    const int answer = ui::message_box(this, "警告！本操作将删除本程序在本地保存的用户数据以及自动数据备份，确认？",
                                       "确认清除数据", wxYES_NO | wxICON_WARNING);
    if (answer != wxID_YES) return;
    D0_MainFrame& f = *parent_;
    // A tick from here on could close a period and write record.json again.
    f.TimerCount.Stop();
    f.TimerRefresh.Stop();
    // A record.json still being written in the background would come back after the wipe.
    f.wait_for_record_saves();
    const std::vector<preferences::WipeFailure> failures = preferences::wipe_local_data(core::get_working_dir());
    if (!failures.empty())
        ui::message_box(this, preferences::wipe_failure_message(failures), "清除数据失败", wxOK | wxICON_ERROR);
    EndModal(wxID_CANCEL);
    if (failures.empty())
        f.Close();  // finds no task file: the window goes at once, nothing written
    else
        f.discard();  // the close would find the task file and write the data back
}
