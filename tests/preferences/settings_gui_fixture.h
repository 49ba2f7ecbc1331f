// The settings dialog on the real main window, shown modally for real: a test's steps run inside
// its modal loop, where the user's clicks would come.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/textdlg.h>
#include <wx/timectrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_fixture.h"
#include "app/handler_guard.h"
#include "cloud/service_request.h"
#include "core/value_print.h"
#include "platform/sound_fake.h"
#include "preferences/settings_dialog.h"

// How a dialog ended when a test's steps left it open.
inline constexpr int kStillOpen = wxID_ABORT;

// The settings dialog runs for real; any other dialog that no wxTEST_DIALOG expects fails the
// test and is cancelled.
//
// A test's steps come from a timer of the dialog's loop, as a click or the session manager
// would: at idle time wxWidgets deletes windows scheduled for destruction in the same pass, which
// no input from outside ever sees.
class OnlySettingsDialog : public wxModalDialogHook {
public:
    OnlySettingsDialog() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            D2_SettingsDialog* d = dialog_;
            dialog_ = nullptr;
            run_(*d);
            if (d->IsModal()) d->EndModal(kStillOpen);
        });
    }

    // Steps to run inside every settings dialog that opens, such as the settings button's own;
    // the dialog is ended with kStillOpen when they leave it open.
    std::function<void(D2_SettingsDialog&)> steps;

protected:
    int Enter(wxDialog* dlg) override {
        if (auto* d = dynamic_cast<D2_SettingsDialog*>(dlg)) {
            if (steps) {
                dialog_ = d;
                run_ = steps;
                timer_.StartOnce(1);
            }
            return wxID_NONE;
        }
        ADD_FAILURE() << "unexpected dialog \"" << ui::utf8(dlg->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    wxTimer timer_;
    D2_SettingsDialog* dialog_ = nullptr;
    std::function<void(D2_SettingsDialog&)> run_;
};

// Runs `steps` inside the settings dialog and answers its boxes at once, every message box with
// OK (a question with No) and the text-entry boxes with `entries` in turn, except the first
// dialog titled `caption` (a message box, the About box, or a chooser by its class name): it
// opens for real, and the session ends while it is open. Any other dialog fails the test. Both
// come from timers, as input from outside would.
class SessionEndsInBox : public wxModalDialogHook {
public:
    SessionEndsInBox(D0_MainFrame* frame, std::string caption, std::function<void(D2_SettingsDialog&)> steps,
                     std::vector<std::string> entries)
        : caption_(std::move(caption)), steps_(std::move(steps)), entries_(std::move(entries)) {
        run_steps_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            steps_(*settings_);
            if (settings_->IsModal()) settings_->EndModal(kStillOpen);
        });
        end_session_.Bind(wxEVT_TIMER,
                          [frame](wxTimerEvent&) { frame->OnWindowClose(D0_MainFrame::CloseForm::session_end); });
    }
    std::vector<std::string> shown;  // the titles of the boxes and of the dialog ended, in order

protected:
    int Enter(wxDialog* dlg) override {
        if (auto* settings = dynamic_cast<D2_SettingsDialog*>(dlg)) {
            settings_ = settings;
            run_steps_.StartOnce(1);
            return wxID_NONE;
        }
        if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dlg)) {
            if (next_entry_ == entries_.size()) {
                ADD_FAILURE() << "unexpected text-entry box \"" << ui::utf8(dlg->GetTitle()) << "\"";
                return wxID_CANCEL;
            }
            entry->SetValue(ui::text(entries_[next_entry_++]));
            return wxID_OK;
        }
        // The generic box and GTK's choosers ask the hooks twice as they open for real.
        if (dlg == open_) return wxID_NONE;
        auto* box = dynamic_cast<ui::MessageBox*>(dlg);
        // GTK's choosers keep their title to themselves: they go by their class.
        std::string caption = ui::utf8(box ? box->GetCaption() : dlg->GetTitle());
        if (caption.empty()) caption = ui::utf8(dlg->GetClassInfo()->GetClassName());
        if (!box && (caption != caption_ || ended_)) {
            ADD_FAILURE() << "unexpected dialog \"" << caption << "\"";
            return wxID_CANCEL;
        }
        shown.push_back(caption);
        if (caption != caption_ || ended_) return box->GetMessageDialogStyle() & wxYES_NO ? wxID_NO : wxID_OK;
        open_ = dlg;
        ended_ = true;
        end_session_.StartOnce(1);
        return wxID_NONE;
    }
    void Exit(wxDialog* dlg) override {
        if (dlg == open_) open_ = nullptr;
    }

private:
    std::string caption_;
    std::function<void(D2_SettingsDialog&)> steps_;
    std::vector<std::string> entries_;
    size_t next_entry_ = 0;
    D2_SettingsDialog* settings_ = nullptr;
    wxDialog* open_ = nullptr;
    bool ended_ = false;
    wxTimer run_steps_, end_session_;
};

class SettingsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // GTK's file chooser records recent files there.
        fs::create_directories(dir / "home" / ".local" / "share");
        guard.Unregister();
        only_settings.Register();
        set("keep_sync", core::Value(false));
        saved_sound = std::move(platform::sound);
        platform::sound = std::make_unique<platform::RecordingSound>();
        sound = static_cast<platform::RecordingSound*>(platform::sound.get());
        ui::set_error_sink([](const std::string& where, const std::string& what) { ADD_FAILURE() << where << ": " << what; });
    }

    void TearDown() override {
        only_settings.Unregister();
        guard.Register();  // FrameTest::TearDown unregisters it
        FrameTest::TearDown();
        ui::set_error_sink(nullptr);
        platform::sound = std::move(saved_sound);
        cloud::set_service_endpoint({});
    }

    // The main window from the prepared files.
    D0_MainFrame* open() {
        write_files(core::Value::list());
        return build();
    }

    // A dialog as the settings button makes it; the main window owns it and deletes it.
    D2_SettingsDialog* dialog(wxSize size = wxSize(1115, 689)) {
        return new D2_SettingsDialog(frame, wxID_ANY, ui::text("设置"), size,
                                     wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMAXIMIZE_BOX);
    }

    // Shows the dialog modally and runs `steps` inside its loop; returns how it ended, or
    // kStillOpen when the steps left it open.
    int run(D2_SettingsDialog* dlg, std::function<void()> steps) {
        only_settings.steps = [steps](D2_SettingsDialog&) { steps(); };
        const int result = dlg->ShowModal();
        only_settings.steps = nullptr;
        return result;
    }

    // Presses the main window's settings button with `steps` run inside the dialog it opens.
    void through_settings_button(std::function<void(D2_SettingsDialog&)> steps) {
        only_settings.steps = std::move(steps);
        wxCommandEvent click(wxEVT_BUTTON);
        frame->OnButtonSetting(click);
        only_settings.steps = nullptr;
    }

    // Opens the dialog with the settings button, runs `steps` in it and ends the session in the
    // box titled `caption`; returns the titles of the message boxes shown. The main window is
    // gone afterwards.
    std::vector<std::string> end_session_in_box(const std::string& caption,
                                                std::function<void(D2_SettingsDialog&)> steps,
                                                std::vector<std::string> entries = {}) {
        only_settings.Unregister();
        SessionEndsInBox hook(frame, caption, std::move(steps), std::move(entries));
        hook.Register();
        wxCommandEvent click(wxEVT_BUTTON);
        frame->OnButtonSetting(click);
        hook.Unregister();
        only_settings.Register();
        EXPECT_TRUE(destroyed());
        flush();
        frame = nullptr;
        return hook.shown;
    }

    static void press(wxButton* button) {
        wxCommandEvent e(wxEVT_BUTTON, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    }
    // A click on a check box: its new state, then its event.
    static void click(wxCheckBox* box) {
        box->SetValue(!box->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetEventObject(box);
        e.SetInt(box->GetValue());
        box->GetEventHandler()->ProcessEvent(e);
    }
    static std::string text(const wxWindow* w) { return ui::utf8(w->GetLabel()); }
    static std::string value(const wxComboBox* c) { return ui::utf8(c->GetValue()); }

    platform::RecordingSound* sound = nullptr;
    OnlySettingsDialog only_settings;

private:
    std::unique_ptr<platform::Sound> saved_sound;
};
