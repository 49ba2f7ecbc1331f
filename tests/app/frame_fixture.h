// A main window built in a temporary working folder from prepared data files, with its own HOME,
// and helpers for answering its dialogs.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/ui_text.h"
#include "cloud/service_request.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/user_data.h"

#include "../scratch_dir.h"

namespace fs = std::filesystem;

// What a message box showed and on which window, recorded by ExpectMessage.
struct ShownMessage {
    std::string message, caption;
    long style = 0;
    wxWindow* parent = nullptr;
};

// Answers one message box with `answer` and records what it showed.
class ExpectMessage : public wxExpectModalBase<ui::MessageBox, ExpectMessage> {
public:
    explicit ExpectMessage(int answer, ShownMessage* shown = nullptr) : answer_(answer), shown_(shown) {}

protected:
    int OnInvoked(ui::MessageBox* dlg) const override {
        if (shown_)
            *shown_ = {ui::utf8(dlg->GetMessage()), ui::utf8(dlg->GetCaption()), dlg->GetMessageDialogStyle(),
                       dlg->GetParent()};
        return answer_;
    }

private:
    int answer_;
    ShownMessage* shown_;
};

// A dialog that no test expects fails the test and is answered with cancel, so it never blocks.
class NoUnexpectedDialogs : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dlg) override {
        ADD_FAILURE() << "unexpected dialog \"" << ui::utf8(dlg->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

inline core::Value make_task(const std::string& name, const std::string& status, const std::string& uuid,
                             int64_t updated = 1700000000) {
    core::Value t = core::Value::list();
    for (size_t i = 0; i < core::C_TASK_SLOTS; ++i) t.push_back(core::Value(""));
    core::set_slot(t, core::C_TASK_NAME, core::Value(name));
    core::set_slot(t, core::C_TASK_STATUS, core::Value(status));
    core::set_slot(t, core::C_IMPORTANCE, core::Value("7"));
    core::set_slot(t, core::C_URGENCY, core::Value("2"));
    core::set_slot(t, core::C_UUID, core::Value(uuid));
    core::set_slot(t, core::C_UPDATED_TIME, core::Value(updated));
    return t;
}

inline std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        dir = scratch_.emplace("orvanta-frame").path();
        fs::create_directories(dir / "home");
        setenv("HOME", (dir / "home").c_str(), 1);
        core::set_working_dir(dir);
        core::set_symbols_for_version(10, 0);
        // The update check, the sync and the log-in talk to no one outside the test: a local port
        // where nothing listens refuses them at once. Tests of the service point it at their own.
        cloud::ServiceEndpoint nowhere;
        nowhere.base_url = "https://127.0.0.1:1/";
        nowhere.no_proxy = "127.0.0.1";
        cloud::set_service_endpoint(nowhere);
        guard.Register();
        tasks = core::Value::list({make_task("写周报", "待处理", "11111111-1111-4111-8111-111111111111"),
                                   make_task("读论文", "暂搁置", "22222222-2222-4222-8222-222222222222")});
        settings = core::Value::dict();
    }

    void TearDown() override {
        if (frame && !wxTheApp->IsScheduledForDestruction(frame)) frame->Destroy();
        flush();
        frame = nullptr;
        if (guarded_) guard.Unregister();
        scratch_.reset();
    }

    // Writes tasks.t and settings.t (and record.json when given) in the working folder.
    void write_files(std::optional<core::Value> records = std::nullopt) {
        core::WriteUserData(dir, tasks, settings);
        if (records) core::TomatosWrite(dir, *records);
    }

    void set(const std::string& key, core::Value v) { settings.as_dict().set(key, std::move(v)); }

    D0_MainFrame* build() {
        frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), 0);
        return frame;
    }

    bool destroyed() const { return wxTheApp->IsScheduledForDestruction(frame); }

    // For a test that shows real dialogs and works them from inside their loop (modal_hand.h).
    void let_dialogs_show() {
        if (guarded_) guard.Unregister();
        guarded_ = false;
    }

    // Deletes windows scheduled for destruction.
    static void flush() { wxTheApp->ProcessIdle(); }

    core::Value load_tasks() const { return core::ReloadUserData(dir, {}, 0).tasks; }
    core::Value load_settings() const { return core::ReloadUserData(dir, {}, 0).settings; }

    fs::path dir;
    core::Value tasks;
    core::Value settings;
    D0_MainFrame* frame = nullptr;
    NoUnexpectedDialogs guard;

private:
    bool guarded_ = true;
    // The working folder goes at the latest with the fixture, even when SetUp or TearDown failed
    // part-way.
    std::optional<ScratchDir> scratch_;
};
