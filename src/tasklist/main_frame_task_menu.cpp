// The task list's context menu and its quick actions. None of them saves: the changes reach the
// task file with the next save of both files.
#include <wx/menu.h>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/modal_dialogs.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "core/task_rules.h"
#include "platform/shell_open.h"
#include "tasklist/task_actions.h"

namespace {

using Handler = void (D0_MainFrame::*)(wxCommandEvent&);

struct CommandBinding {
    tasklist::MenuCommand command;
    wxWindowIDRef D0_MainFrame::*id;
    Handler handler;
    const char* name;
};

const CommandBinding kCommands[] = {
    {tasklist::MenuCommand::start_tomato, &D0_MainFrame::PopUp_StartTomato, &D0_MainFrame::OnPopUp_StartTomato,
     "OnPopUp_StartTomato"},
    {tasklist::MenuCommand::start_timing, &D0_MainFrame::PopUp_StartTiming, &D0_MainFrame::OnPopUp_StartTiming,
     "OnPopUp_StartTiming"},
    {tasklist::MenuCommand::must_today, &D0_MainFrame::PopUp_SetMustToday, &D0_MainFrame::OnPopUp_SetMustToday,
     "OnPopUp_SetMustToday"},
    {tasklist::MenuCommand::archive, &D0_MainFrame::PopUp_Archive, &D0_MainFrame::OnPopUp_ArchiveTask,
     "OnPopUp_ArchiveTask"},
    {tasklist::MenuCommand::set_as_todo, &D0_MainFrame::PopUp_SetAsToDo, &D0_MainFrame::OnPopUp_SetAsToDo,
     "OnPopUp_SetAsToDo"},
    {tasklist::MenuCommand::folder, &D0_MainFrame::PopUp_Folder, &D0_MainFrame::OnPopUp_OpenProjectFolder,
     "OnPopUp_OpenProjectFolder"},
};

bool idle(const D0_MainFrame& f) { return core::slot(f.curr_tomato, core::C_T_START).is_none(); }

// The menu's task, found again by its C_UUID; -1 when it has gone.
long menu_task(const D0_MainFrame& f) {
    if (f.menu_task_uuid.empty()) return -1;
    return core::GetTaskNumByUUID(f.tasks, f.menu_task_uuid);
}

int64_t whole_seconds(double t) { return static_cast<int64_t>(t); }

}  // namespace

void D0_MainFrame::OnTaskList_RightClick(wxMouseEvent&) {
    if (currentItem == -1) return;
    const long pos = task_of_row(currentItem);
    if (pos == -1) return;

    for (const CommandBinding& c : kCommands) {
        wxWindowIDRef& id = this->*(c.id);
        if (id != wxID_NONE) continue;
        id = NewControlId();
        const Handler handler = c.handler;
        Bind(wxEVT_MENU, ui::guarded(c.name, [this, handler](wxCommandEvent& e) { (this->*handler)(e); }), id);
    }

    const core::Value& task = tasks[static_cast<size_t>(pos)];
    const core::Value& uuid = core::slot(task, core::C_UUID);
    menu_task_uuid = uuid.is_str() ? uuid.as_str() : std::string();
    const bool folder = platform::path_exists(tasklist::local_folder(settings, task));

    wxMenu menu;
    for (const tasklist::MenuItem& item : tasklist::menu_items(task, !idle(*this), folder))
        for (const CommandBinding& c : kCommands)
            if (c.command == item.command) menu.Append(this->*(c.id), ui::text(item.label));
    if (popup_menu) {
        popup_menu(menu);
    } else {
        // The menu's loop runs until the menu goes: the end of the session takes it down, and
        // deletes the window only after this call has returned.
        const ui::PopupMenuRun run(menu);
        PopupMenu(&menu);
    }
}

void D0_MainFrame::OnPopUp_StartTomato(wxCommandEvent&) {
    const long pos = menu_task(*this);
    if (pos == -1 || !idle(*this)) return;
    CountDownStart(tasks[static_cast<size_t>(pos)]);
}

void D0_MainFrame::OnPopUp_StartTiming(wxCommandEvent&) {
    const long pos = menu_task(*this);
    if (pos == -1 || !idle(*this)) return;
    CountDownStart(tasks[static_cast<size_t>(pos)], false);
}

void D0_MainFrame::OnPopUp_SetMustToday(wxCommandEvent&) {
    long pos = menu_task(*this);
    if (pos == -1) return;
    tasklist::toggle_pin(tasks[static_cast<size_t>(pos)], core::str_today(std::nullopt, static_cast<time_t>(now())));
    SortRefresh();
    // Stamped after the re-sort, so in the archive view the task keeps its place until the next
    // one; the re-sort moved it, so it is looked up again.
    pos = menu_task(*this);
    if (pos != -1) tasklist::stamp(tasks[static_cast<size_t>(pos)], whole_seconds(now()));
}

void D0_MainFrame::OnPopUp_SetAsToDo(wxCommandEvent&) {
    const long pos = menu_task(*this);
    if (pos == -1) return;
    tasklist::resume_on_hold(tasks[static_cast<size_t>(pos)], whole_seconds(now()));
    SortRefresh();
}

void D0_MainFrame::OnPopUp_ArchiveTask(wxCommandEvent&) {
    const long pos = menu_task(*this);
    if (pos == -1) return;
    tasklist::toggle_archive(tasks[static_cast<size_t>(pos)], whole_seconds(now()));
    SortRefresh();
}

void D0_MainFrame::OnPopUp_OpenProjectFolder(wxCommandEvent&) {
    const long pos = menu_task(*this);
    if (pos == -1) return;
    // A failure of the desktop to open an existing path is not reported.
    platform::shell_open(tasklist::local_folder(settings, tasks[static_cast<size_t>(pos)]));
}
