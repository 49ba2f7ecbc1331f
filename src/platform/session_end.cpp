#include "platform/session_end.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/utils.h>

namespace platform {

namespace {

// Touched by the signal handler, on whatever thread the signal lands: lock-free atomics only.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
std::atomic<bool> end_requested{false};
std::atomic<bool> sigterm_arrived{false};
std::atomic<bool> sigint_arrived{false};
std::atomic<int> wake_fd{-1};  // an eventfd the handler writes; the loop watches it

guint wake_source = 0;
bool handlers_installed = false;
struct sigaction old_sigterm {};
struct sigaction old_sigint {};
int signals_seen = 0;
SmcConn smc = nullptr;
bool end_raised = false;
bool end_pending = false;
bool ending = false;

// A dialog's loop keeps the program where it is until someone answers, and nobody will.
void end_modal_dialogs() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    }
}

// An end that nobody takes yet is kept for main(), and ends the loops that already run.
void raise_or_keep() {
    end_requested.store(true);
    ending = true;
    if (raise_end_session()) return;
    end_pending = true;
    end_modal_dialogs();
    if (wxTheApp) wxTheApp->ExitMainLoop();
}

// First signal: the end-of-session close. If nobody takes it, or the user sends it again
// because the close did not end the program, the loop is ended; a third gives up at once.
void on_signal(int sig) {
    ++signals_seen;
    if (signals_seen == 1) {
        raise_or_keep();
    } else if (signals_seen == 2) {
        if (wxTheApp) wxTheApp->ExitMainLoop();
    } else {
        std::_Exit(128 + sig);
    }
}

void drain_wake_fd() {
    uint64_t count = 0;
    const int fd = wake_fd.load();
    while (fd >= 0 && read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) {
    }
}

// On the loop: each kind of signal that arrived since the last look counts once, as signals that
// come together are seen once.
gboolean on_wake(gint, GIOCondition, gpointer) {
    drain_wake_fd();
    if (sigterm_arrived.exchange(false)) on_signal(SIGTERM);
    if (sigint_arrived.exchange(false)) on_signal(SIGINT);
    return G_SOURCE_CONTINUE;
}

void on_signal_arrived(int sig) {
    const int saved_errno = errno;
    end_requested.store(true);
    (sig == SIGINT ? sigint_arrived : sigterm_arrived).store(true);
    const uint64_t one = 1;
    const int fd = wake_fd.load();
    if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
        // Full or gone: the mark is set all the same, and the loop looks at it when it wakes.
    }
    errno = saved_errno;
}

void install_signal_handlers() {
    if (wake_fd.load() < 0) wake_fd.store(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    drain_wake_fd();
    if (!wake_source && wake_fd.load() >= 0) wake_source = g_unix_fd_add(wake_fd.load(), G_IO_IN, on_wake, nullptr);
    if (handlers_installed) return;
    struct sigaction action {};
    action.sa_handler = on_signal_arrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &old_sigterm);
    sigaction(SIGINT, &action, &old_sigint);
    handlers_installed = true;
}

void remove_signal_handlers() {
    if (handlers_installed) {
        sigaction(SIGTERM, &old_sigterm, nullptr);
        sigaction(SIGINT, &old_sigint, nullptr);
        handlers_installed = false;
    }
    // The eventfd stays open: a handler may still be running on another thread.
    if (wake_source) g_source_remove(wake_source);
    wake_source = 0;
}

// ---- XSMP

// ICE's own handlers print and call exit(): a session manager that goes away must not end us.
void quiet_ice_error(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void quiet_ice_io_error(IceConn) {}
void quiet_smc_error(SmcConn, Bool, int, unsigned long, int, int, SmPointer) {}

void close_session_manager() {
    if (!smc) return;
    SmcConn c = smc;
    smc = nullptr;
    SmcCloseConnection(c, 0, nullptr);
}

gboolean on_ice_input(GIOChannel*, GIOCondition cond, gpointer data) {
    auto conn = static_cast<IceConn>(data);
    if (cond & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) {
        close_session_manager();
        return G_SOURCE_REMOVE;
    }
    IceProcessMessagesStatus status = IceProcessMessages(conn, nullptr, nullptr);
    if (status != IceProcessMessagesSuccess) {
        // The watch is removed by the connection watch when the connection closes.
        close_session_manager();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void ice_watch(IceConn conn, IcePointer, Bool opening, IcePointer* watch_data) {
    if (opening) {
        GIOChannel* channel = g_io_channel_unix_new(IceConnectionNumber(conn));
        guint id = g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_ERR | G_IO_HUP), on_ice_input, conn);
        g_io_channel_unref(channel);
        *watch_data = GUINT_TO_POINTER(id);
    } else {
        guint id = GPOINTER_TO_UINT(*watch_data);
        if (id) g_source_remove(id);
        *watch_data = nullptr;
    }
}

// The close runs from an idle call, after ICE has finished reading, so that whatever the handler
// does (it may run the toolkit's loop) cannot re-enter the ICE reader.
gboolean finish_save_yourself(gpointer data) {
    bool shutdown = GPOINTER_TO_INT(data) != 0;
    if (shutdown && !end_raised) {
        end_raised = true;
        raise_or_keep();
    }
    if (smc) SmcSaveYourselfDone(smc, True);
    return G_SOURCE_REMOVE;
}

void on_save_yourself(SmcConn, SmPointer, int, Bool shutdown, int, Bool) {
    g_idle_add(finish_save_yourself, GINT_TO_POINTER(shutdown ? 1 : 0));
}

gboolean finish_die(gpointer) {
    close_session_manager();
    if (!end_raised) {
        end_raised = true;
        raise_or_keep();
    }
    return G_SOURCE_REMOVE;
}

void on_die(SmcConn, SmPointer) { g_idle_add(finish_die, nullptr); }
void on_save_complete(SmcConn, SmPointer) {}
// The close has already run at the save request; a cancelled logout cannot bring it back.
void on_shutdown_cancelled(SmcConn, SmPointer) {}

void set_properties(SmcConn c) {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    std::string user = wxGetUserId().utf8_string();
    char restart_never = SmRestartNever;  // the program was never restored with the session

    SmPropValue exe_value{static_cast<int>(exe.size()), exe.data()};
    SmPropValue user_value{static_cast<int>(user.size()), user.data()};
    SmPropValue style_value{1, &restart_never};
    SmProp program{const_cast<char*>(SmProgram), const_cast<char*>(SmARRAY8), 1, &exe_value};
    SmProp restart{const_cast<char*>(SmRestartCommand), const_cast<char*>(SmLISTofARRAY8), 1, &exe_value};
    SmProp clone{const_cast<char*>(SmCloneCommand), const_cast<char*>(SmLISTofARRAY8), 1, &exe_value};
    SmProp user_id{const_cast<char*>(SmUserID), const_cast<char*>(SmARRAY8), 1, &user_value};
    SmProp style{const_cast<char*>(SmRestartStyleHint), const_cast<char*>(SmCARD8), 1, &style_value};
    SmProp* props[] = {&program, &restart, &clone, &user_id, &style};
    SmcSetProperties(c, 5, props);
}

bool open_session_manager() {
    const char* address = std::getenv("SESSION_MANAGER");
    if (!address || !*address) return false;
    IceSetErrorHandler(quiet_ice_error);
    IceSetIOErrorHandler(quiet_ice_io_error);
    SmcSetErrorHandler(quiet_smc_error);
    static bool watching = false;
    if (!watching) watching = IceAddConnectionWatch(ice_watch, nullptr) != 0;

    SmcCallbacks callbacks{};
    callbacks.save_yourself.callback = on_save_yourself;
    callbacks.die.callback = on_die;
    callbacks.save_complete.callback = on_save_complete;
    callbacks.shutdown_cancelled.callback = on_shutdown_cancelled;
    char* client_id = nullptr;
    char error[256] = "";
    smc = SmcOpenConnection(nullptr, nullptr, SmProtoMajor, SmProtoMinor,
                            SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                                SmcShutdownCancelledProcMask,
                            &callbacks, nullptr, &client_id, sizeof error, error);
    if (client_id) std::free(client_id);
    if (!smc) return false;
    set_properties(smc);
    return true;
}

}  // namespace

bool raise_end_session() {
    if (!wxTheApp) return false;
    wxCloseEvent event(wxEVT_QUERY_END_SESSION);
    event.SetEventObject(wxTheApp);
    event.SetCanVeto(false);
    return wxTheApp->SafelyProcessEvent(event);
}

bool install_session_end() {
    signals_seen = 0;
    end_raised = false;
    end_pending = false;
    ending = false;
    end_requested.store(false);
    sigterm_arrived.store(false);
    sigint_arrived.store(false);
    install_signal_handlers();
    return smc || open_session_manager();
}

bool take_pending_end_session() {
    bool pending = end_pending;
    end_pending = false;
    return pending;
}

bool session_ending() { return ending; }

bool session_end_requested() { return end_requested.load(); }

bool wait_for_session_end(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    const int fd = wake_fd.load();
    while (!session_end_requested()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // The eventfd is readable once a signal has written it. On another thread than the loop's,
        // the loop may read it first, and the session manager's end does not write it: the mark
        // is looked at again every slice.
        const auto slice = std::min(left, std::chrono::milliseconds(250));
        pollfd p{fd, POLLIN, 0};
        if (fd < 0 || (poll(&p, 1, static_cast<int>(slice.count())) < 0 && errno != EINTR))
            std::this_thread::sleep_for(slice);
    }
    return true;
}

bool session_end_connected() { return smc != nullptr; }

void remove_session_end() {
    close_session_manager();
    remove_signal_handlers();
    ending = false;
}

}  // namespace platform
