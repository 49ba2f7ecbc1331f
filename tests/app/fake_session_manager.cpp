// A session manager with one client, for the end-of-session tests. It prints what it sees, one
// line each, and drives the client through a short session:
//   save-then-die  the first save request (no shutdown), then a save before shutdown, then die
//   die-only       the first save request, then die
//   save-then-cancel  the first save request, a save before shutdown, then the shutdown is
//                  called off (the user cancelled the logout elsewhere)
// The first output line is the address for SESSION_MANAGER.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string mode;
int dones = 0;
bool finished = false;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

Bool accept_any_host(char*) { return True; }

Status on_register(SmsConn conn, SmPointer, char*) {
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    say("registered");
    // A new client is first asked for its state, not told to quit.
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void on_done(SmsConn conn, SmPointer, Bool success) {
    ++dones;
    say("done " + std::to_string(success ? 1 : 0));
    if (mode != "die-only" && dones == 1) {
        SmsSaveYourself(conn, SmSaveBoth, True, SmInteractStyleAny, False);
    } else if (mode == "save-then-cancel") {
        SmsShutdownCancelled(conn);
        say("cancelled");
    } else {
        SmsDie(conn);
    }
}

void on_close(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    say("closed");
    SmsCleanUp(conn);
    finished = true;
}

void on_properties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) {
        std::string line = std::string("property ") + props[i]->name;
        if (std::strcmp(props[i]->name, SmRestartStyleHint) == 0 && props[i]->num_vals == 1)
            line += " " + std::to_string(int(static_cast<unsigned char*>(props[i]->vals[0].value)[0]));
        say(line);
        SmFreeProperty(props[i]);
    }
    std::free(props);
}

void on_interact_request(SmsConn, SmPointer, int) {}
void on_interact_done(SmsConn, SmPointer, Bool) {}
void on_save_request(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void on_phase2_request(SmsConn, SmPointer) {}
void on_delete_properties(SmsConn, SmPointer, int, char**) {}
void on_get_properties(SmsConn, SmPointer) {}

Status on_new_client(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**) {
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = on_register;
    cb->interact_request.callback = on_interact_request;
    cb->interact_done.callback = on_interact_done;
    cb->save_yourself_request.callback = on_save_request;
    cb->save_yourself_phase2_request.callback = on_phase2_request;
    cb->save_yourself_done.callback = on_done;
    cb->close_connection.callback = on_close;
    cb->set_properties.callback = on_properties;
    cb->delete_properties.callback = on_delete_properties;
    cb->get_properties.callback = on_get_properties;
    *mask = ~0UL;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    mode = argc > 1 ? argv[1] : "save-then-die";
    alarm(120);  // never outlive a test that died
    char error[256] = "";
    if (!SmsInitialize("orvanta-test", "1", on_new_client, nullptr, accept_any_host, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], accept_any_host);
    char* ids = IceComposeNetworkIdList(count, listeners);
    say(ids);
    std::free(ids);

    IceConn conn = nullptr;
    while (!finished) {
        std::vector<pollfd> fds;
        if (!conn)
            for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        else
            fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) return 1;
        if (!conn) {
            for (int i = 0; i < count; ++i) {
                if (!(fds[size_t(i)].revents & POLLIN)) continue;
                IceAcceptStatus status;
                conn = IceAcceptConnection(listeners[i], &status);
                if (!conn) continue;
                while (IceConnectionStatus(conn) == IceConnectPending)
                    if (IceProcessMessages(conn, nullptr, nullptr) != IceProcessMessagesSuccess) return 1;
                if (IceConnectionStatus(conn) != IceConnectAccepted) return 1;
                break;
            }
        } else if (IceProcessMessages(conn, nullptr, nullptr) != IceProcessMessagesSuccess) {
            if (!finished) say("lost");
            break;
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
