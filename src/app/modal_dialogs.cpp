#include "app/modal_dialogs.h"

#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

namespace ui {
namespace {

// Registered before any other hook can be, so it is asked last: a hook that answers a dialog
// itself (tests) keeps it from being shown, and so from being counted here.
class ModalTracker : public wxModalDialogHook {
public:
    ModalTracker() { Register(); }

    // The running ShowModal calls, innermost last. One dialog may stand twice: the generic
    // message box's ShowModal runs the dialog's own.
    std::vector<wxWeakRef<wxDialog>> running;
    std::vector<std::function<void()>> waiting;
    bool ending = false;

    // The innermost dialog still modal: its loop is the one that runs now.
    void end_innermost() {
        for (auto it = running.rbegin(); it != running.rend(); ++it) {
            if (*it && (*it)->IsModal()) {
                (*it)->EndModal(wxID_CANCEL);
                return;
            }
        }
        ending = false;
    }

protected:
    int Enter(wxDialog* dialog) override {
        // While the loops are being left, a dialog opened by a returning caller would start a
        // loop of its own under the going window.
        if (ending) return wxID_CANCEL;
        running.emplace_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (!running.empty()) running.pop_back();
        // The loop that runs again now is the next dialog's.
        if (ending) end_innermost();
        if (!running.empty()) return;
        std::vector<std::function<void()>> now;
        now.swap(waiting);
        for (auto& fn : now) fn();
    }
};

ModalTracker tracker;

}  // namespace

void after_modal_runs(std::function<void()> fn) {
    if (tracker.running.empty())
        fn();
    else
        tracker.waiting.push_back(std::move(fn));
}

void end_modal_dialogs() {
    tracker.ending = true;
    tracker.end_innermost();
}

}  // namespace ui
