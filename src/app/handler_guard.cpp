/*
 * Passes a failed handler's report to the installed sink, or to stderr and a message box when none
 * is set.
 */
#include "app/handler_guard.h"

#include <cstdio>
#include <mutex>

#include <wx/app.h>

#include "app/message_box.h"

namespace ui {
namespace {

std::mutex sink_mutex;
ErrorSink custom_sink;
std::string last_shown;

void default_sink(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "orvanta: %s: %s\n", where.c_str(), what.c_str());
    // Only the latest text is compared, so the texts A, A, B, A give three boxes.
    if (what == last_shown) return;
    last_shown = what;
    // Shown once the handler has returned, outside the failing code.
    if (!wxTheApp) return;
    wxTheApp->CallAfter([what] { message_box(nullptr, "操作未能完成：" + what, "错误", wxOK | wxICON_ERROR); });
}

}  // namespace

void set_error_sink(ErrorSink sink) {
    std::lock_guard lock(sink_mutex);
    custom_sink = std::move(sink);
}

void report_handler_error(const std::string& where, const std::string& what) {
    ErrorSink sink;
    {
        // The sink is copied under the lock and called after it, so a sink may call set_error_sink
        // without deadlock.
        std::lock_guard lock(sink_mutex);
        sink = custom_sink;
    }
    if (sink)
        sink(where, what);
    else
        default_sink(where, what);
}

}  // namespace ui
