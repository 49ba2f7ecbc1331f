// The real main window with tasks of the task-list tests, a fixed clock, and the events the
// user's clicks would send.
#pragma once

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <string>
#include <vector>

#include "app/frame_fixture.h"
#include "app/task_list_ctrl.h"
#include "core/task_rules.h"
#include "task_fixture.h"

class ListTest : public FrameTest {
protected:
    // 2024-05-10 15:30:00 UTC (the GUI tests run in UTC).
    const double kNow = static_cast<double>(wxDateTime(10, wxDateTime::May, 2024, 15, 30).GetTicks());

    void start(std::initializer_list<TaskFields> fields) {
        tasks = core::Value::list();
        for (const TaskFields& f : fields) tasks.push_back(make_row(f));
        write_files();
        build();
        frame->clock = [this] { return kNow; };
        frame->SortRefresh();
    }

    TaskListCtrl* list() const { return frame->PanelList; }

    std::string text(long row, int col) const { return ui::utf8(list()->GetItemText(row, col)); }

    int image(long row, int col) const {
        wxListItem info;
        info.SetId(row);
        info.SetColumn(col);
        info.SetMask(wxLIST_MASK_IMAGE);
        EXPECT_TRUE(list()->GetItem(info));
        return info.GetImage();
    }

    std::vector<std::string> column0() const {
        std::vector<std::string> out;
        for (long r = 0; r < list()->GetItemCount(); ++r) out.push_back(text(r, 0));
        return out;
    }

    long row_of(const std::string& name) const {
        for (long r = 0; r < list()->GetItemCount(); ++r)
            if (text(r, 0) == name) return r;
        ADD_FAILURE() << name << " has no row";
        return -1;
    }

    core::Value& task(const std::string& uuid) {
        const long i = core::GetTaskNumByUUID(frame->tasks, uuid);
        EXPECT_NE(i, -1) << uuid;
        return frame->tasks[static_cast<size_t>(i)];
    }

    void select(long row) {
        wxListEvent e(wxEVT_LIST_ITEM_SELECTED, list()->GetId());
        e.SetIndex(row);
        e.SetEventObject(list());
        list()->GetEventHandler()->ProcessEvent(e);
    }

    void deselect(long row) {
        wxListEvent e(wxEVT_LIST_ITEM_DESELECTED, list()->GetId());
        e.SetIndex(row);
        e.SetEventObject(list());
        list()->GetEventHandler()->ProcessEvent(e);
    }

    // Ticks or clears a check box as a click does: the new value, then its event.
    static void click(wxCheckBox* box, bool value) {
        box->SetValue(value);
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetInt(value);
        e.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(e);
    }

    // Right-button release over the list; `choose` sees the menu and may pick an item.
    void right_click(std::function<void(wxMenu&)> choose) {
        frame->popup_menu = std::move(choose);
        wxMouseEvent e(wxEVT_RIGHT_UP);
        e.SetEventObject(list());
        list()->GetEventHandler()->ProcessEvent(e);
    }

    static std::vector<std::string> labels(const wxMenu& menu) {
        std::vector<std::string> out;
        for (const wxMenuItem* item : menu.GetMenuItems()) out.push_back(ui::utf8(item->GetItemLabelText()));
        return out;
    }

    // Picks the item with this label, as a click on it does.
    void choose(wxMenu& menu, const std::string& label) {
        for (const wxMenuItem* item : menu.GetMenuItems()) {
            if (ui::utf8(item->GetItemLabelText()) != label) continue;
            wxCommandEvent e(wxEVT_MENU, item->GetId());
            e.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(e);
            return;
        }
        ADD_FAILURE() << "no menu item " << label;
    }
};
