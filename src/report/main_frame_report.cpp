// The export command of the main window and its report writer: the options dialog, the file to
// write, the workbook, then opening it or confirming it.
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/utils.h>

#include <functional>
#include <unordered_map>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "platform/shell_open.h"
#include "report/export_dialog.h"
#include "report/report_model.h"
#include "report/report_writer.h"

namespace {

constexpr std::string_view kOpenDirectly = "直接打开";

// C_UUIDs of the ticked rows, in row order. Taken when the command starts: a refill while its
// dialogs are open (a sync merge, a task back from on hold) clears every tick.
std::vector<std::string> ticked_task_uuids(const D0_MainFrame& frame) {
    std::vector<std::string> out;
    for (long row = frame.PanelList->GetNextItem(-1); row != -1; row = frame.PanelList->GetNextItem(row)) {
        if (!frame.PanelList->IsItemChecked(row)) continue;
        const long pos = frame.task_of_row(row);
        if (pos == -1) continue;
        const core::Value& id = core::slot(frame.tasks[static_cast<size_t>(pos)], core::C_UUID);
        if (id.is_str()) out.push_back(id.as_str());
    }
    return out;
}

// The ticked tasks where they stand now; a task gone since is left out.
std::vector<size_t> positions_of(const core::Value& tasks, const std::vector<std::string>& uuids) {
    std::unordered_map<std::string_view, size_t> where;
    where.reserve(tasks.size());
    const core::List& all = tasks.items();
    for (size_t i = all.size(); i-- > 0;) {  // backwards, so the first of a shared identity wins
        if (!all[i].is_sequence()) continue;
        const core::Value& id = core::slot(all[i], core::C_UUID);
        if (id.is_str()) where[id.as_str()] = i;
    }
    std::vector<size_t> out;
    for (const std::string& u : uuids)
        if (const auto it = where.find(u); it != where.end()) out.push_back(it->second);
    return out;
}

// GTK's file chooser is in no list of the toolkit's top-level windows, so the end-of-session
// close cannot find it to end it, and would delete the frame under its loop. While one is open
// this ends it first (bound after the frame's own handler, so it runs before it).
class EndAtSessionEnd {
public:
    explicit EndAtSessionEnd(wxDialog& dialog) : dialog_(dialog) {
        wxTheApp->Bind(wxEVT_QUERY_END_SESSION, handler_);
    }
    ~EndAtSessionEnd() { wxTheApp->Unbind(wxEVT_QUERY_END_SESSION, handler_); }
    EndAtSessionEnd(const EndAtSessionEnd&) = delete;
    EndAtSessionEnd& operator=(const EndAtSessionEnd&) = delete;

private:
    wxDialog& dialog_;
    std::function<void(wxCloseEvent&)> handler_ = ui::guarded("OnButtonExport: end of session", [this](wxCloseEvent& e) {
        if (dialog_.IsModal()) dialog_.EndModal(wxID_CANCEL);
        e.Skip();
    });
};

std::optional<int64_t> picked_day(const wxDatePickerCtrl* picker) {
    const wxDateTime d = picker->GetValue();
    if (!d.IsValid()) return std::nullopt;
    return report::local_midnight_of(d.GetYear(), d.GetMonth() + 1, d.GetDay());
}

}  // namespace

void D0_MainFrame::ExportExcel(const std::string& path, const core::Value& d,
                               std::optional<std::vector<std::string>> ticked) {
    const std::vector<std::string> uuids = ticked ? std::move(*ticked) : ticked_task_uuids(*this);
    report::ReportInput in{tasks, tomatos, d, std::nullopt, show_hide, ui::utf8(filter_value())};
    if (!uuids.empty()) in.ticked = positions_of(tasks, uuids);
    report::write_report(path, in);
}

void D0_MainFrame::OnButtonExport(wxCommandEvent&) {
    std::vector<std::string> ticked = ticked_task_uuids(*this);

    D6_ExportDialog dialog(this);
    const int result = dialog.ShowModal();
    const std::string mode = ui::utf8(dialog.open_mode->GetStringSelection());
    const core::Value d =
        report::export_options(dialog.include_tasks->GetValue(), dialog.include_focus_time->GetValue(),
                               dialog.include_archived_tasks->GetValue(), picked_day(dialog.export_date_picker));
    if (result != wxID_OK) return;

    std::string path;
    if (mode == kOpenDirectly) {
        path = (core::get_working_dir() / "report.xlsx").string();
    } else {
        // The current folder, not the working folder: after an alarm sound was chosen it is that
        // sound's folder.
        wxFileDialog chooser(this, ui::text("保存到"), wxGetCwd(), wxString(), ui::text("Excel File (*.xlsx)|*.xlsx"),
                             wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        const EndAtSessionEnd ends(chooser);
        if (chooser.ShowModal() == wxID_OK) {
            path = ui::utf8(chooser.GetPath());
            // GTK's chooser reports no path for a name it was given (wxFileDialog::SetPath) until
            // it has been shown; the folder and the name are kept.
            if (path.empty() && !chooser.GetFilename().empty())
                path = ui::utf8(wxFileName(chooser.GetDirectory(), chooser.GetFilename()).GetFullPath());
        }
    }
    if (path.empty()) return;

    try {
        wxBusyCursor busy;
        ExportExcel(path, d, std::move(ticked));
    } catch (const std::exception& e) {
        ui::message_box(this, std::string("报表导出失败，原有文件保持不变。\n") + e.what(), "导出数据",
                        wxOK | wxICON_ERROR);
        return;
    }

    if (mode == kOpenDirectly) {
        if (!platform::shell_open(path))
            ui::message_box(this, "报表已导出到：\n" + path + "\n但没有找到能打开它的程序。", "导出数据",
                            wxOK | wxICON_WARNING);
    } else {
        ui::message_box(nullptr, "已导出任务和专注时间记录", "导出成功!", wxOK | wxICON_INFORMATION);
    }
}
