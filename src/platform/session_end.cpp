#include "platform/session_end.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/utils.h>

namespace platform {

namespace {

guint sigterm_source = 0;
guint sigint_source = 0;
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
    ending = true;
    if (raise_end_session()) return;
    end_pending = true;
    end_modal_dialogs();
    if (wxTheApp) wxTheApp->ExitMainLoop();
}

// First signal: the end-of-session close. If nobody takes it, or the user sends it again
// because the close did not end the program, the loop is ended; a third gives up at once.
gboolean on_signal(gpointer data) {
    int sig = GPOINTER_TO_INT(data);
    ++signals_seen;
    if (signals_seen == 1) {
        raise_or_keep();
    } else if (signals_seen == 2) {
        if (wxTheApp) wxTheApp->ExitMainLoop();
    } else {
        std::_Exit(128 + sig);
    }
    return G_SOURCE_CONTINUE;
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
    if (!sigterm_source) sigterm_source = g_unix_signal_add(SIGTERM, on_signal, GINT_TO_POINTER(SIGTERM));
    if (!sigint_source) sigint_source = g_unix_signal_add(SIGINT, on_signal, GINT_TO_POINTER(SIGINT));
    return smc || open_session_manager();
}

bool take_pending_end_session() {
    bool pending = end_pending;
    end_pending = false;
    return pending;
}

bool session_ending() { return ending; }

bool session_end_connected() { return smc != nullptr; }

void remove_session_end() {
    close_session_manager();
    if (sigterm_source) g_source_remove(sigterm_source);
    if (sigint_source) g_source_remove(sigint_source);
    sigterm_source = sigint_source = 0;
    ending = false;
}

}  // namespace platform
