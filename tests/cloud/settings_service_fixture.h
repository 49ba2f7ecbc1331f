// The real settings dialog on the real main window, its requests going to the local stand-in of
// the service.
#pragma once

#include <curl/curl.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/task_rules.h"

#include "preferences/settings_gui_fixture.h"
#include "replies.h"
#include "service_fixture.h"

// Holds copies of the texts, which stay readable after the box is gone. The parent is a bare
// pointer, meant for comparing.
struct ShownEntry {
    std::string title, prompt, ok_label, cancel_label, prefill;
    bool masked = false;
    wxWindow* parent = nullptr;
};

// Answers one text-entry box: types `value` (when given) and presses `answer`.
class ExpectEntry : public wxExpectModalBase<wxTextEntryDialog, ExpectEntry> {
public:
    // Without a value the box keeps its prefilled text. A given `shown` must outlive the
    // expectation, which writes through the pointer.
    ExpectEntry(std::optional<std::string> value, int answer, ShownEntry* shown = nullptr)
        : value_(std::move(value)), answer_(answer), shown_(shown) {}

protected:
    int OnInvoked(wxTextEntryDialog* d) const override {
        if (shown_) {
            shown_->title = ui::utf8(d->GetTitle());
            shown_->masked = dynamic_cast<wxPasswordEntryDialog*>(d) != nullptr;
            // Read before the answer is typed below; afterwards it would give the typed text
            // instead of the prefill.
            shown_->prefill = ui::utf8(d->GetValue());
            shown_->parent = d->GetParent();
            // The labels' texts are joined, so a ShownEntry used for a second box would hold both
            // prompts.
            for (wxWindow* child : d->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child)) shown_->prompt += ui::utf8(label->GetLabel());
            if (wxWindow* ok = d->FindWindow(wxID_OK)) shown_->ok_label = ui::utf8(ok->GetLabel());
            // A box without this button leaves the label empty, which is how a test sees that
            // Cancel is absent.
            if (wxWindow* cancel = d->FindWindow(wxID_CANCEL)) shown_->cancel_label = ui::utf8(cancel->GetLabel());
        }
        if (value_) d->SetValue(ui::text(*value_));
        return answer_;
    }

private:
    std::optional<std::string> value_;
    int answer_;
    ShownEntry* shown_;
};

// The account block as a user sees it.
struct BlockState {
    std::string button, label;
    bool sync_enabled = false, keep_sync_enabled = false, keep_sync_ticked = false;
    bool operator==(const BlockState&) const = default;
    // GoogleTest finds this by argument lookup and prints readable states when a comparison fails.
    friend void PrintTo(const BlockState& b, std::ostream* os) {
        *os << "{" << b.button << ", " << b.label << ", sync " << b.sync_enabled << ", keep_sync "
            << b.keep_sync_enabled << "/" << b.keep_sync_ticked << "}";
    }
};

inline BlockState block_state(const D2_SettingsDialog& d) {
    return {ui::utf8(d.btnLogin->GetLabel()), ui::utf8(d.lab_Login->GetLabel()), d.btnSync->IsEnabled(),
            d.keep_sync->IsEnabled(), d.keep_sync->GetValue()};
}

// The tick is a parameter of its own, because a disabled box can still be ticked.
inline BlockState logged_out_block(bool ticked) { return {"登录账号", "注册岚禾·时光账号", false, false, ticked}; }
inline BlockState logged_in_block(const std::string& user, bool ticked) {
    return {"退出账号", user + "已登录\n点击访问紧急重要分析网页", true, true, ticked};
}

class SettingsServiceTest : public SettingsTest {
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    // The base sets up first; then the endpoint is pointed at this test's service and leftovers in
    // the shared map are dropped.
    void SetUp() override {
        SettingsTest::SetUp();
        cloud::set_service_endpoint(endpoint_of(service));
        clear_shared_map();
    }
    void TearDown() override {
        // Workers still running finish against the stand-in before it goes.
        background::join_all();
        // Workers are joined on both sides of the base's teardown, and the map is cleared last,
        // when no joined worker can write to it.
        SettingsTest::TearDown();
        background::join_all();
        clear_shared_map();
    }
    void sign_in() {
        set("user_id", core::Value("alice"));
        set("password", core::Value(kTestDigest));
    }
    bool holds(const std::string& uuid) const { return core::GetTaskNumByUUID(frame->tasks, uuid) >= 0; }

    // A plain member, so it exists before SetUp and outlasts TearDown.
    fake::Service service;
};
