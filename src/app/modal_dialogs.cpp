#include "app/modal_dialogs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include "platform/popup_menu.h"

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
    std::vector<wxMenu*> menus;  // popped up now
    std::vector<std::function<void()>> waiting;
    bool ending = false;

    // Once no loop is left, what waited for that runs.
    void run_waiting() {
        if (!running.empty() || !menus.empty()) return;
        std::vector<std::function<void()>> now;
        now.swap(waiting);
        for (auto& fn : now) fn();
    }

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
        run_waiting();
    }
};

ModalTracker tracker;

}  // namespace

void after_modal_runs(std::function<void()> fn) {
    if (tracker.running.empty() && tracker.menus.empty())
        fn();
    else
        tracker.waiting.push_back(std::move(fn));
}

void end_modal_dialogs() {
    // A copy: a menu's close event may run code of its own.
    for (wxMenu* menu : std::vector<wxMenu*>(tracker.menus)) platform::close_popup_menu(*menu);
    tracker.ending = true;
    tracker.end_innermost();
}

PopupMenuRun::PopupMenuRun(wxMenu& menu) : menu_(menu) { tracker.menus.push_back(&menu_); }

PopupMenuRun::~PopupMenuRun() {
    auto& menus = tracker.menus;
    menus.erase(std::remove(menus.begin(), menus.end(), &menu_), menus.end());
    tracker.run_waiting();
}

}  // namespace ui
