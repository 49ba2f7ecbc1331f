// How the task editor ends (save, remove, close) and the task's folder on the user's disk. The
// folder lives in the main window's settings, not in the task: it is never synchronised.
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dirdlg.h>
#include <wx/stattext.h>
// After wx/stattext.h, which it would otherwise keep from declaring wxStaticText.
#include <wx/generic/stattextg.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "platform/shell_open.h"
#include "tasklist/task_dialog.h"
#include "tasklist/task_editor_rules.h"

void D1_TaskDialog::finish(int result) {
    focus_timer_.Stop();
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}

void D1_TaskDialog::OnOK() {
    const std::string status = ui::utf8(progress_status->GetValue());
    if (status == core::C_STATUS_DELETED) {
        finish(wxID_REMOVE);
        return;
    }
    AutoProgressCalc();
    std::string composed;
    const wxDateTime date = show_pick_date->GetValue();
    if (date.IsValid()) composed = tasklist::compose_moment(date, show_pick_time->GetValue());
    tasklist::store_moment(status, composed, act_end_date, pending_to_date);
    finish(wxID_OK);
}

void D1_TaskDialog::OnWindowClose(wxCloseEvent& evt) {
    const auto question = tasklist::close_question(task_txt->IsModified(), action_note->IsModified());
    // A close that cannot be refused (the program going away) asks nothing.
    if (question && evt.CanVeto()) {
        ui::MessageBox box(this, (*question), "退出", wxYES_NO | wxICON_WARNING);
        if (box.ShowModal() != wxID_YES) {
            evt.Veto();
            return;
        }
    }
    finish(wxID_CANCEL);
}

void D1_TaskDialog::OnSetFolder() {
    wxDirDialog chooser(this, ui::text("请选择本任务的资料库路径（注意，资料库不会被云同步）"), wxString(),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK) SetFolder(ui::utf8(chooser.GetPath()));
}

void D1_TaskDialog::SetFolder(const std::string& path) {
    if (!platform::path_exists(path)) {
        ui::MessageBox box(this, "路径不存在", "错误", wxOK | wxICON_ERROR);
        box.ShowModal();
        return;
    }
    // Into the live settings map: the opener saves it with the settings, whatever the result.
    tasklist::set_folder(frame_->settings, UUID, path);
    btnFolder->SetLabel(ui::text("打开资料库"));
    Layout();
}

void D1_TaskDialog::OnOpenFolder() {
    const std::string path = tasklist::folder_of(frame_->settings, UUID);
    if (platform::path_exists(path)) {
        platform::shell_open(path);  // a failure of the desktop's opener is its own to report
        return;
    }
    ui::MessageBox box(this, "请右键点击设置资料库路径（注意，资料库不会被云同步）",
                        "请右键点击设置资料库路径", wxOK);
    box.ShowModal();
}
