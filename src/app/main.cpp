// Program entry. Start-up runs in a fixed order that later steps rely on: the splash before the
// single-instance check (a second start shows it briefly), the taskbar object before the main
// window (its constructor already sets the overlay), the backup before any data file is loaded.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "app/background_threads.h"
#include "app/backup_notice.h"
#include "app/main_frame.h"
#include "app/splash.h"
#include "app/toolkit_messages.h"
#include "app/ui_text.h"
#include "core/backup.h"
#include "core/constants.h"
#include "core/data_folder.h"
#include "core/helpers.h"
#include "draw/font.h"
#include "platform/session_end.h"
#include "platform/taskbar_list.h"

namespace {

class OrvantaApp : public wxApp {
public:
    // Start-up runs in main(), step by step; the toolkit only needs to be up.
    bool OnInit() override { return true; }
};

// The deferred initialisation: the process-wide objects that the main window and the workers use.
// share_lock is a plain mutex of the core and exists from the start of the process.
void later_import() { platform::tbm = platform::make_taskbar_list(); }

// True when another instance of this user holds the name. The checker is kept in `checker` for the
// whole run, so the name stays taken.
bool another_instance_running(std::unique_ptr<wxSingleInstanceChecker>& checker) {
    std::error_code ec;
    if (std::filesystem::exists(core::data_path("NoSingleInstanceChecker.txt"), ec)) return false;
    checker = std::make_unique<wxSingleInstanceChecker>();
    // A lock file that cannot be made must not stop the start; the toolkit would show a box.
    wxLogNull quiet;
    if (!checker->Create(ui::text("Orvanta-") + wxGetUserId())) return false;
    return checker->IsAnotherRunning();
}

void report(const char* what) { std::fprintf(stderr, "orvanta: %s\n", what); }

// Everything between the toolkit's start and its clean-up. Returns the process's exit code.
int run() {
    ui::send_toolkit_messages_to_stderr();
    // Before any thread exists: the sync workers and the update check share its state. Their
    // requests run without signals, so a peer that closes mid-write must not end the process.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) report("the network library could not start");
    std::signal(SIGPIPE, SIG_IGN);
    wxInitAllImageHandlers();  // only BMP is known by default; favicon.ico needs the ICO handler
    core::initialize();
    // The drawing fonts are part of the process's own set-up: a missing one ends the start before
    // anything shows or any data file is touched.
    draw::load_fonts();
    ShowSplash();

    std::unique_ptr<wxSingleInstanceChecker> checker;
    if (another_instance_running(checker)) return 0;  // silently; the splash goes with the process
    // The name is per user, the data are per folder: a run under another HOME or sudo is refused
    // the same way. NoSingleInstanceChecker.txt lifts only the name, never this lock.
    core::FolderLock folder_lock(core::get_working_dir());
    if (folder_lock.state() == core::FolderLock::State::taken) return 0;
    if (folder_lock.state() == core::FolderLock::State::unavailable)
        report(("the data folder cannot be locked: " + folder_lock.problem()).c_str());
    else
        core::remove_stale_temp_files(core::get_working_dir());

    // From here a SIGTERM or the session's end closes the program through the main window.
    platform::install_session_end();
    later_import();
    const std::vector<std::string> backup_problems = core::backup_files(core::get_working_dir(), std::time(nullptr));
    for (const std::string& problem : backup_problems) report(problem.c_str());

    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), wxDEFAULT_FRAME_STYLE);
    tell_backup_problems(frame, backup_problems);
    wxTheApp->SetTopWindow(frame);
    // The run ends with the main window, even while the splash is still up.
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) wxTheApp->ExitMainLoop();
        event.Skip();
    });
    // An end that came while the window was being built (a question during the first start).
    if (platform::take_pending_end_session()) platform::raise_end_session();

    int code = wxTheApp->OnRun();
    platform::remove_session_end();
    checker.reset();
    // Sync workers and the delayed update check finish their files before the process ends.
    background::join_all();
    curl_global_cleanup();
    return code;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(OrvantaApp);

int main(int argc, char** argv) {
    wxApp::SetInstance(new OrvantaApp);
    if (!wxEntryStart(argc, argv)) {
        report("the display cannot be opened");
        return 1;
    }
    int code = 1;
    try {
        code = run();
    } catch (const std::exception& e) {
        // Start-up shows no message of its own; the reason still goes somewhere.
        std::fprintf(stderr, "orvanta: start-up failed: %s\n", e.what());
    } catch (...) {
        report("start-up failed");
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}
