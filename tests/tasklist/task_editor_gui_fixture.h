// The task editor on the real main window: the user's clicks as events, and the editor answered
// inside wxTEST_DIALOG by a function that works its controls.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/generic/stattextg.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/handler_guard.h"
#include "core/value_print.h"
#include "list_gui_fixture.h"
#include "platform/shell_open.h"
#include "tasklist/task_dialog.h"
#include "tasklist/task_editor_rules.h"

// Works the editor as the user would, then hands back the result its handlers set.
class EditorAnswer : public wxExpectModalBase<D1_TaskDialog, EditorAnswer> {
public:
    explicit EditorAnswer(std::function<void(D1_TaskDialog&)> act) : act_(std::move(act)) {}

protected:
    int OnInvoked(D1_TaskDialog* dlg) const override {
        act_(*dlg);
        EXPECT_NE(dlg->GetReturnCode(), 0) << "the editor was left open";
        return dlg->GetReturnCode();
    }

private:
    std::function<void(D1_TaskDialog&)> act_;
};

class EditorTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        set("filter_name", core::Value(std::string(core::C_FILTER_ALL)));
        ui::set_error_sink([](const std::string& where, const std::string& what) { ADD_FAILURE() << where << ": " << what; });
        platform::set_launcher([this](const wxString& path) {
            opened.push_back(ui::utf8(path));
            return true;
        });
    }

    void TearDown() override {
        platform::set_launcher(nullptr);
        ui::set_error_sink(nullptr);
        ListTest::TearDown();
    }

    // An editor built the way the opener builds it, not yet loaded.
    std::unique_ptr<D1_TaskDialog> editor(const std::string& uuid) {
        return std::make_unique<D1_TaskDialog>(frame, wxID_ANY, ui::text("任务"), uuid, wxSize(752, 464));
    }

    static std::string value(const wxTextCtrl* t) { return ui::utf8(t->GetValue()); }
    static std::string value(const wxComboBox* c) { return ui::utf8(c->GetValue()); }

    static void press(wxButton* button) {
        wxCommandEvent e(wxEVT_BUTTON, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    }

    // A choice from a read-only box: the new selection, then its event.
    static void choose(wxComboBox* box, const std::string& entry) {
        const int at = box->FindString(ui::text(entry), true);
        ASSERT_NE(at, wxNOT_FOUND) << entry;
        box->SetSelection(at);
        wxCommandEvent e(wxEVT_COMBOBOX, box->GetId());
        e.SetInt(at);
        e.SetString(ui::text(entry));
        e.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(e);
    }

    static void spin(wxSpinCtrl* s, int v) {
        s->SetValue(v);
        wxSpinEvent e(wxEVT_SPINCTRL, s->GetId());
        e.SetPosition(v);
        e.SetEventObject(s);
        s->GetEventHandler()->ProcessEvent(e);
    }

    static void tick(wxCheckBox* box, bool v) {
        box->SetValue(v);
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetInt(v);
        e.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(e);
    }

    static void mouse(wxWindow* w, wxEventType type) {
        wxMouseEvent e(type);
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }

    // The user typing over a text box: new text, marked as edited.
    static void type(wxTextCtrl* t, const std::string& text) {
        t->ChangeValue(ui::text(text));
        t->MarkDirty();
    }

    // The title bar's close box.
    static void close_box(D1_TaskDialog& d) { d.Close(); }

    std::vector<std::string> opened;  // paths handed to the desktop
};
