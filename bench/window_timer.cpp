// Time from exec to the mapping of a program's top-level window with a given title, as the X
// server reports it: no polling, so the yardstick and the program are measured alike.
// Usage: window_timer [--idle SETTLE_S IDLE_S] TITLE PROGRAM [ARGS...]
// Prints the milliseconds; with --idle it then lets the window settle for SETTLE_S seconds,
// prints the program's resident memory (VmRSS, KiB) and its CPU time (user + system, ms) over
// the following IDLE_S seconds. The program is then killed (no save, no question). Exit status 1
// when no such window comes within 30 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

double monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::string text_property(Display* dpy, Window w, Atom name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(dpy, w, name, 0, 4096, False, type, &actual, &format, &count, &after, &data) == Success &&
        data) {
        if (actual == type && format == 8) out.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return out;
}

bool has_title(Display* dpy, Window w, const std::string& title) {
    static const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    return text_property(dpy, w, net_wm_name, utf8) == title || text_property(dpy, w, XA_WM_NAME, XA_STRING) == title;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // a window gone before we read it

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double cpu_ms(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    // Fields after the command: state is field 3, utime 14, stime 15.
    char* p = all.data() + close + 2;
    unsigned long long utime = 0, stime = 0;
    for (int field = 3; field <= 15; ++field) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(p, &end, 10);
        if (field == 14) utime = v;
        if (field == 15) stime = v;
        p = std::strchr(p, ' ');
        if (!p) break;
        ++p;
    }
    return 1e3 * double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

void sleep_s(double s) {
    timespec ts{time_t(s), long((s - time_t(s)) * 1e9)};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    double settle_s = 0, idle_s = 0;
    if (arg + 2 < argc && std::strcmp(argv[arg], "--idle") == 0) {
        settle_s = std::atof(argv[arg + 1]);
        idle_s = std::atof(argv[arg + 2]);
        arg += 3;
    }
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: window_timer [--idle SETTLE_S IDLE_S] TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string title = argv[arg];
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "window_timer: no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    // Without a window manager a top-level window is a child of the root; with one, MapNotify of
    // the client still reaches the root's substructure when the frame is mapped, so both are seen.
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = monotonic_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[arg + 1], argv + arg + 1);
        _exit(127);
    }
    if (pid < 0) {  // and never kill(-1, …) below: that reaches every process we may signal
        std::perror("window_timer: fork");
        return 1;
    }
    double mapped = -1;
    const double deadline = start + 30000;
    while (mapped < 0 && monotonic_ms() < deadline) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && has_title(dpy, ev.xmap.window, title)) {
                mapped = monotonic_ms();
                break;
            }
            if (ev.type == ReparentNotify) XSelectInput(dpy, ev.xreparent.window, StructureNotifyMask);
        }
        if (mapped >= 0) break;
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pfd, 1, 50);
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // the program ended without a window
    }
    if (mapped < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "window_timer: no window titled \"%s\"\n", title.c_str());
        return 1;
    }
    long rss = -1;
    double idle_cpu = -1;
    if (idle_s > 0) {
        sleep_s(settle_s);
        rss = resident_kib(pid);
        const double cpu_before = cpu_ms(pid);
        sleep_s(idle_s);
        idle_cpu = cpu_ms(pid) - cpu_before;
    }
    // Ended at once, so no save or close question of the program adds to the next run's noise,
    // and before the result is out, so a caller that goes on at once finds the display quiet.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(dpy);
    if (idle_s > 0) std::printf("%.1f %ld %.0f\n", mapped - start, rss, idle_cpu);
    else std::printf("%.1f\n", mapped - start);
    std::fflush(stdout);
    return 0;
}
