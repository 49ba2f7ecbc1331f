// A failed wxWidgets assertion fails the running test instead of opening a dialog.
#pragma once

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

inline void fail_on_wx_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "wxWidgets assertion failed in " << func.utf8_str() << ": "
                                          << cond.utf8_str() << " " << msg.utf8_str();
}
