// A fresh folder under the temporary folder ($TMPDIR, else /tmp) for as long as a test needs it.
// It goes with all it holds when the owner does, whatever the test left in it (read-only folders
// included), and also when the test program dies of a crash: a test of a crash fails by crashing,
// and nothing of it may stay behind. A kill (a test's time limit) still leaves it.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace scratch_detail {

namespace fs = std::filesystem;

// The folders alive in this process, in storage a signal handler may read: no allocation, no lock.
struct Slot {
    std::atomic<pid_t> owner{0};  // 0 free, -1 being filled, else the process that made the folder
    char path[1024] = {};
};
inline constexpr size_t kSlots = 64;
inline Slot slots[kSlots];

inline void on_crash(int sig) {
    // A forked death-test child shares the table: it removes only what it made itself.
    const pid_t self = getpid();
    char sh[] = "/bin/sh";
    char dash_c[] = "-c";
    char script[] = "chmod -R u+rwx -- \"$@\" 2>/dev/null; rm -rf -- \"$@\"";
    char name[] = "sh";
    char* argv[kSlots + 5] = {sh, dash_c, script, name};
    size_t n = 4;
    for (Slot& s : slots)
        if (s.owner.load() == self) argv[n++] = s.path;
    if (n > 4) {
        // _Fork runs no fork handlers: safe in a handler, whatever state the crash left behind.
        const pid_t child = _Fork();
        if (child == 0) {
            execv(argv[0], argv);
            _exit(127);
        }
        if (child > 0) waitpid(child, nullptr, 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// Once per process; a handler someone else set stays theirs.
inline void watch_crashes() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            struct sigaction old {};
            if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction sa {};
            sa.sa_handler = on_crash;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigaction(sig, &sa, nullptr);
        }
    });
}

inline Slot* claim(const fs::path& p) {
    const std::string& text = p.native();
    if (text.size() >= sizeof(Slot::path)) return nullptr;
    for (Slot& s : slots) {
        pid_t free = 0;
        if (!s.owner.compare_exchange_strong(free, -1)) continue;
        std::memcpy(s.path, text.c_str(), text.size() + 1);
        s.owner.store(getpid());
        return &s;
    }
    return nullptr;  // the folder is still removed by its owner, only not after a crash
}

// Makes every folder below p (p included) writable and searchable by its owner, never following a
// link, so that a test's read-only folder does not keep its contents from going.
inline void open_up(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(p, ec))) return;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) open_up(it->path());
}

}  // namespace scratch_detail

class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix = "orvanta-test") {
        namespace fs = std::filesystem;
        std::string t = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed for " + t);
        path_ = t;
        scratch_detail::watch_crashes();
        slot_ = scratch_detail::claim(path_);
    }
    ~ScratchDir() { remove(); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Removes the folder now; the owner's end then has nothing left to do.
    void remove() {
        if (path_.empty()) return;
        scratch_detail::open_up(path_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
        if (slot_) slot_->owner.store(0);
        slot_ = nullptr;
    }

private:
    std::filesystem::path path_;
    scratch_detail::Slot* slot_ = nullptr;
};
