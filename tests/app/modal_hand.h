// Real modal dialogs worked from inside their own loop, as a user who answers late or the end of
// the session finds them; wxTEST_DIALOG answers before any loop runs and cannot show that.
#pragma once

#include <functional>
#include <utility>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

// The innermost modal dialog open now, or nullptr.
inline wxDialog* innermost_modal_dialog() {
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) found = d;
    return found;
}

// Calls step(dialog) every few milliseconds while a modal dialog is open, from inside its loop.
class HandInsideModal {
public:
    explicit HandInsideModal(std::function<void(wxDialog&)> step, int period_ms = 10) : step_(std::move(step)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (wxDialog* d = innermost_modal_dialog()) step_(*d);
        });
        timer_.Start(period_ms);
    }
    ~HandInsideModal() { timer_.Stop(); }
    HandInsideModal(const HandInsideModal&) = delete;
    HandInsideModal& operator=(const HandInsideModal&) = delete;

private:
    std::function<void(wxDialog&)> step_;
    wxTimer timer_;
};
