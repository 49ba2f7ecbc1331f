// A taskbar list that only records what it is asked, for tests of the callers.
#pragma once

#include <string>
#include <vector>

#include <wx/icon.h>

#include "platform/taskbar_list.h"

namespace platform {

class RecordingTaskbarList final : public TaskbarList {
public:
    struct Call {
        enum Kind { State, Value, Overlay } kind;
        wxWindow* window = nullptr;
        uint32_t state = 0;
        uint64_t completed = 0, total = 0;
        bool has_icon = false;  // an Ok() icon was passed
        wxSize icon_size;
        wxString description;
    };

    void SetProgressState(wxWindow* window, State state) override {
        calls.push_back({Call::State, window, state, 0, 0, false, {}, {}});
    }
    void SetProgressValue(wxWindow* window, uint64_t completed, uint64_t total) override {
        calls.push_back({Call::Value, window, 0, completed, total, false, {}, {}});
    }
    void SetOverlayIcon(wxWindow* window, const wxIcon* icon, const wxString& description) override {
        bool ok = icon && icon->IsOk();
        calls.push_back({Call::Overlay, window, 0, 0, 0, ok, ok ? icon->GetSize() : wxSize(), description});
    }

    std::vector<Call> calls;
};

}  // namespace platform
