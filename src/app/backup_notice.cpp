#include "app/backup_notice.h"

#include <exception>
#include <functional>
#include <memory>

#include <wx/timer.h>
#include <wx/window.h>

#include "app/handler_guard.h"
#include "app/message_box.h"

namespace {

// Waits for the window manager to have put the main window up: a box mapped before that ends
// up under the window it belongs to (openbox stacks the frame over its own modal box). The
// window's first activation says so; without a window manager no activation may come, and a
// second after the loop started serves instead.
constexpr int kFallbackMs = 1000;

// While the backup still runs, the box looks again this often.
constexpr int kRetryMs = 50;

struct Pending {
    std::function<bool()> ready;
    std::function<std::vector<std::string>()> take;
    bool told = false;
    wxTimer timer;
};

void tell_once(wxWindow* frame, const std::shared_ptr<Pending>& p) {
    if (p->told) return;
    if (!p->ready()) {
        p->timer.StartOnce(kRetryMs);
        return;
    }
    p->told = true;
    p->timer.Stop();
    const std::vector<std::string> problems = p->take();
    if (problems.empty()) return;
    // Out of the activation handler before a modal loop runs.
    frame->CallAfter([frame, text = backup_notice_text(problems)] {
        try {
            ui::message_box(frame, text, "备份失败", wxOK | wxICON_WARNING);
        } catch (const std::exception& e) {
            ui::report_handler_error("tell_backup_problems", e.what());
        }
    });
}

}  // namespace

std::string backup_notice_text(const std::vector<std::string>& problems) {
    std::string text = "启动时的数据备份没有完成：\n";
    for (const std::string& p : problems) text += p + "\n";
    text += "\n数据文件本身没有受到影响，程序可以照常使用。请检查磁盘空间和 Backup 文件夹。";
    return text;
}

void tell_backup_problems(wxWindow* frame, const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    tell_backup_problems(frame, [] { return true; }, [problems] { return problems; });
}

void tell_backup_problems(wxWindow* frame, std::function<bool()> ready,
                          std::function<std::vector<std::string>()> take) {
    // The handlers below own the state; they go with the window, and with them the timer.
    auto p = std::make_shared<Pending>();
    p->ready = std::move(ready);
    p->take = std::move(take);
    const wxWindowID id = wxWindow::NewControlId();
    p->timer.SetOwner(frame, id);
    frame->Bind(wxEVT_ACTIVATE, [frame, p](wxActivateEvent& e) {
        e.Skip();
        if (e.GetActive()) tell_once(frame, p);
    });
    frame->Bind(wxEVT_TIMER, [frame, p](wxTimerEvent&) { tell_once(frame, p); }, id);
    p->timer.StartOnce(kFallbackMs);
}
