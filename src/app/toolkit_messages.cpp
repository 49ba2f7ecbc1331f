#include "app/toolkit_messages.h"

#include <cstdio>

#include <wx/debug.h>
#include <wx/log.h>

namespace ui {
namespace {

void report_assertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg) {
    std::fprintf(stderr, "orvanta: toolkit assertion failed in %s (%s:%d): %s %s\n", func.utf8_str().data(),
                 file.utf8_str().data(), line, cond.utf8_str().data(), msg.utf8_str().data());
}

}  // namespace

void send_toolkit_messages_to_stderr() {
    delete wxLog::SetActiveTarget(new wxLogStderr(stderr));
    wxSetAssertHandler(report_assertion);
}

}  // namespace ui
