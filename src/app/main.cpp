// Program entry. Start-up runs in an order that later steps rely on: a second start still shows
// the splash and then ends, having read and written nothing; the taskbar object comes before the
// main window (its constructor already sets the overlay); the backup copies the data files as the
// previous run left them. For speed the single-instance answer is taken before the splash and
// acted on after it, so that the backup and the loads can start beside the splash on workers:
// the backup copies while the loads only read, and every writer of a data file waits for it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
#include "app/startup_loads.h"
#include "app/toolkit_messages.h"
#include "app/ui_text.h"
#include "cloud/curl_library.h"
#include "core/constants.h"
#include "core/data_folder.h"
#include "core/startup_backup.h"
#include "core/helpers.h"
#include "draw/font.h"
#include "platform/session_end.h"
#include "platform/taskbar_list.h"
#include "platform/user_locale.h"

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
// fonts: the drawing fonts' load, begun before the toolkit's start.
int run(std::future<void>& fonts) {
    ui::send_toolkit_messages_to_stderr();
    platform::use_toolkit_translations();
    wxInitAllImageHandlers();  // only BMP is known by default; favicon.ico needs the ICO handler
    core::initialize();
    // The drawing fonts and the splash picture are part of the process's own set-up: a missing
    // one ends the start before anything shows or any data file is touched.
    fonts.get();
    const SplashContent splash = LoadSplashContent();

    std::unique_ptr<wxSingleInstanceChecker> checker;
    const bool another = another_instance_running(checker);
    // The name is per user, the data are per folder: a run under another HOME or sudo is refused
    // the same way. NoSingleInstanceChecker.txt lifts only the name, never this lock.
    std::optional<core::FolderLock> folder_lock;
    if (!another) folder_lock.emplace(core::get_working_dir());
    const bool alone = folder_lock && folder_lock->state() != core::FolderLock::State::taken;
    // The start's workers are waited for on every way out: no copy is cut off, no load outlives
    // the toolkit.
    struct StartWorkers {
        ~StartWorkers() {
            startup::take();
            core::wait_for_startup_backup();
        }
    } start_workers;
    if (alone) {
        // From here a SIGTERM or the session's end closes the program through the main window,
        // once it is built: never while the backup copies.
        platform::install_session_end();
        const std::time_t now = std::time(nullptr);
        // Only the holder of the lock may clean up stale temporary files; they go before the copies.
        const bool held = folder_lock->state() == core::FolderLock::State::held;
        core::start_startup_backup(core::get_working_dir(), now, held);
        startup::hand_over(startup::Loads::start(core::get_working_dir(), now));
    }
    ShowSplash(splash);
    if (!alone) return 0;  // silently; the splash goes with the process
    if (folder_lock->state() == core::FolderLock::State::unavailable)
        report(("the data folder cannot be locked: " + folder_lock->problem()).c_str());

    later_import();

    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), wxDEFAULT_FRAME_STYLE);
    // The backup's problems are known once it has ended; they go to stderr then, and to the user
    // in a box over the window.
    tell_backup_problems(frame, [] { return core::startup_backup_finished(); },
                         [] {
                             std::vector<std::string> problems = core::wait_for_startup_backup();
                             for (const std::string& problem : problems) report(problem.c_str());
                             return problems;
                         });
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
    cloud::close_curl_library();
    return code;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(OrvantaApp);

int main(int argc, char** argv) {
    // The network library is opened at the first request (cloud/curl_library.h). Its requests run
    // without signals, so a peer that closes mid-write must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // A write past the user's file-size limit (ulimit -f) must fail with EFBIG and take the
    // ordinary failure path, the old file whole and the user told, instead of ending the process
    // in the middle of the start-up backup. Before any thread: the fonts' worker may write
    // fontconfig's cache.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before the fonts' worker and the toolkit: setlocale must not run beside a thread that
    // reads the locale, and GTK takes its language at its start.
    platform::take_user_locale();
    // GTK opens the system's OpenGL library at display open, only to choose visuals fit for GL
    // drawing, which this program never does: with Mesa that loads its drivers and LLVM, a good
    // part of every start. A setting the user made stays; ours goes once the toolkit has read it,
    // so programs started from here (the task folder's file manager) get the user's environment.
    const bool gl_off_here = std::getenv("GDK_GL") == nullptr && setenv("GDK_GL", "disable", 0) == 0;
    // Font files and their configuration need no toolkit: they load while the toolkit starts.
    std::future<void> fonts = std::async(std::launch::async, [] { draw::load_fonts(); });
    wxApp::SetInstance(new OrvantaApp);
    const bool toolkit = wxEntryStart(argc, argv);
    // After the fonts' worker: nothing else reads the environment meanwhile.
    fonts.wait();
    if (gl_off_here) unsetenv("GDK_GL");
    if (!toolkit) {
        report("the display cannot be opened");
        return 1;
    }
    int code = 1;
    try {
        code = run(fonts);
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
