// The real main window with a clock of the test's own, a recording taskbar, player and
// notifications, and helpers to press the timer buttons.
#pragma once

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_fixture.h"
#include "app/handler_guard.h"
#include "app/loop.h"
#include "platform/sound_fake.h"
#include "platform/taskbar_list_fake.h"
#include "platform/tray.h"
#include "records/tomato_edit_dialog.h"

// 2024-03-05 10:00:00 UTC, inside the default working day, with a fraction as the wall clock has.
inline constexpr double T0 = 1709632800.25;

// Moves the test's clock on by `step` seconds at every event of the period timer, before the
// window sees it: the real timer drives the period at any speed the test likes.
class AdvanceOnTick : public wxEventFilter {
public:
    AdvanceOnTick(D0_MainFrame* frame, double* clock, double step) : frame_(frame), clock_(clock), step_(step) {
        wxEvtHandler::AddFilter(this);
    }
    ~AdvanceOnTick() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& e) override {
        if (e.GetEventType() == wxEVT_TIMER && &static_cast<wxTimerEvent&>(e).GetTimer() == &frame_->TimerCount)
            *clock_ += step_;
        return Event_Skip;
    }

private:
    D0_MainFrame* frame_;
    double* clock_;
    double step_;
};

// Answers a message box after running `during` inside it, as the user's time passes while it
// is open.
class WaitThenAnswer : public wxExpectModalBase<ui::MessageBox, WaitThenAnswer> {
public:
    WaitThenAnswer(std::function<void()> during, int answer) : during_(std::move(during)), answer_(answer) {}

protected:
    int OnInvoked(ui::MessageBox*) const override {
        during_();
        return answer_;
    }

private:
    std::function<void()> during_;
    int answer_;
};

// Answers the focus record dialog.
class RecordDialog : public wxExpectModalBase<D5_TomatoEditDialog, RecordDialog> {
public:
    explicit RecordDialog(int answer) : answer_(answer) {}

protected:
    int OnInvoked(D5_TomatoEditDialog*) const override { return answer_; }

private:
    int answer_;
};

class TimerTest : public FrameTest {
protected:
    using Call = platform::RecordingTaskbarList::Call;

    void SetUp() override {
        FrameTest::SetUp();
        set("keep_sync", core::Value(false));
        saved_tbm = std::move(platform::tbm);
        platform::tbm = std::make_unique<platform::RecordingTaskbarList>();
        taskbar = static_cast<platform::RecordingTaskbarList*>(platform::tbm.get());
        saved_sound = std::move(platform::sound);
        platform::sound = std::make_unique<platform::RecordingSound>();
        sound = static_cast<platform::RecordingSound*>(platform::sound.get());
        platform::set_notification_handler(
            [this](const wxString&, const wxString& text, const wxIcon&) { balloons.push_back(ui::utf8(text)); });
        ui::set_error_sink(
            [](const std::string& where, const std::string& what) { ADD_FAILURE() << where << ": " << what; });
    }

    void TearDown() override {
        FrameTest::TearDown();
        ui::set_error_sink(nullptr);
        platform::set_notification_handler(nullptr);
        platform::tbm = std::move(saved_tbm);
        platform::sound = std::move(saved_sound);
    }

    // The window on the test's clock. Its refresh timer is stopped so that only the period's own
    // steps redraw and relabel; the handlers call it directly where the program does.
    D0_MainFrame* open() {
        write_files(core::Value::list());
        build();
        frame->TimerRefresh.Stop();
        frame->clock = [this] { return clock; };
        taskbar->calls.clear();
        return frame;
    }

    void press(wxButton* button) {
        wxCommandEvent e(wxEVT_BUTTON, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    }
    void press_start() { press(frame->PanelBtnStart); }
    void press_five_more() { press(frame->PanelBtnFiveMore); }

    void type_focus(const std::string& text) { frame->PanelTxclFocusItem->SetValue(ui::text(text)); }
    void type_minutes(const std::string& text) { frame->PanelTxtcMinues->SetValue(ui::text(text)); }

    const core::Value& slot(size_t i) const { return core::slot(frame->curr_tomato, i); }
    bool idle() const { return slot(core::C_T_START).is_none(); }
    bool resting() const { return !idle() && !slot(core::C_T_END).is_none(); }
    core::Value last_record() const { return frame->tomatos[frame->tomatos.size() - 1]; }

    std::string title() const { return ui::utf8(frame->GetTitle()); }
    std::string label(wxButton* b) const { return ui::utf8(b->GetLabel()); }

    // The progress calls only, as "S4" and "V60/120".
    std::vector<std::string> progress_calls() const {
        std::vector<std::string> out;
        for (const Call& c : taskbar->calls) {
            if (c.kind == Call::State) out.push_back("S" + std::to_string(c.state));
            if (c.kind == Call::Value) out.push_back("V" + std::to_string(c.completed) + "/" + std::to_string(c.total));
        }
        return out;
    }
    // The overlay calls only: true for an icon, false for a removal.
    std::vector<bool> overlay_calls() const {
        std::vector<bool> out;
        for (const Call& c : taskbar->calls)
            if (c.kind == Call::Overlay) out.push_back(c.has_icon);
        return out;
    }

    std::vector<platform::RecordingSound::Call> beeps(size_t n) const {
        return std::vector<platform::RecordingSound::Call>(n, {platform::RecordingSound::Call::Beep, {}});
    }

    double clock = T0;
    platform::RecordingTaskbarList* taskbar = nullptr;
    platform::RecordingSound* sound = nullptr;
    std::vector<std::string> balloons;

private:
    std::unique_ptr<platform::TaskbarList> saved_tbm;
    std::unique_ptr<platform::Sound> saved_sound;
};
