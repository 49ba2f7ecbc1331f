// The built program, started as a user would: single instance per user, start-up failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/constants.h"
#include "core/pickle.h"
#include "core/scratch.h"

extern char** environ;

namespace {

// A copy of the program with its resource folder, as an installation would have it; its data
// files go beside it.
fs::path install(const fs::path& dir, bool with_tasks = true) {
    fs::create_directories(dir / "resource");
    fs::copy_file(ORVANTA_EXE, dir / "orvanta");
    for (const char* name : {"splash.bmp", "favicon.ico", "tasks.t"})
        fs::copy_file(fs::path(ARTWORK_DIR) / name, dir / "resource" / name);
    // A task file keeps the first-start question away; the program runs straight into its window.
    if (with_tasks) fs::copy_file(fs::path(ARTWORK_DIR) / "tasks.t", dir / "tasks.t");
    return dir / "orvanta";
}

class Program {
public:
    // file_size_limit: the soft RLIMIT_FSIZE the program starts under, as `ulimit -f` sets it.
    Program(const fs::path& exe, const fs::path& home, const std::map<std::string, std::string>& extra_env = {},
            std::optional<rlim_t> file_size_limit = std::nullopt)
        : stderr_file_(exe.parent_path() / "stderr.txt") {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            auto eq = kv.find('=');
            env[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
        }
        env["HOME"] = home.string();
        env["LANG"] = "C";  // Chinese texts must not depend on the locale
        // Nothing outside the test: no session manager, no session bus, no user config, no
        // locale but the test's.
        for (const char* name : {"SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                 "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.erase(name);
        for (const auto& [k, v] : extra_env) env[k] = v;
        std::vector<std::string> flat;
        for (const auto& [k, v] : env) flat.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : flat) envp.push_back(s.data());
        envp.push_back(nullptr);

        // Everything is made before the fork: the child of this threaded process may only make
        // async-signal-safe calls until it execs.
        const std::string path = exe.string();
        const std::string err = stderr_file_.string();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 2) < 0) _exit(127);
            if (fd != 2) close(fd);
            // Ignored and blocked signals outlive exec: the program starts as from a shell, with
            // whatever this test process does about them undone, so that its own handling is
            // what runs.
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigaction(SIGXFSZ, &dfl, nullptr);
            sigaction(SIGPIPE, &dfl, nullptr);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            if (file_size_limit) {
                rlimit lim{};
                getrlimit(RLIMIT_FSIZE, &lim);
                lim.rlim_cur = *file_size_limit;
                if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(127);
            }
            execve(path.c_str(), argv, envp.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Exit status, once the process has ended.
    int wait() {
        // Already reaped by running(): waitpid(-1) would wait for any child instead.
        if (pid_ <= 0) return exit_status_;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_status_;
    }
    bool running() {
        int status = 0;
        if (pid_ <= 0) return false;
        if (waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    // Exit status once the process has ended within `limit`; -1 when it is still running.
    int wait_for(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return exit_status_;
    }
    // Never with pid_ -1 or 0: kill would signal every process we may reach, or our own group.
    void terminate() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    std::string errors() const { return read_bytes(stderr_file_); }

private:
    pid_t pid_ = -1;
    int exit_status_ = -1;
    fs::path stderr_file_;
};

// Whether a window whose name holds `title` is on the display now.
bool window_shown(const std::string& title) {
    std::string out;
    if (FILE* pipe = popen("xwininfo -root -tree 2>/dev/null", "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        pclose(pipe);
    }
    return out.find(title) != std::string::npos;
}

// The backup folder is made right after the single-instance check: a start that gets that far
// holds the name (or does without one).
void wait_until_past_the_check(Program& p, const fs::path& dir) {
    while (!fs::exists(dir / "Backup")) {
        ASSERT_TRUE(p.running()) << "ended early: " << p.errors();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct FileState {
    std::string bytes;
    fs::file_time_type time;
    bool operator==(const FileState&) const = default;
};
FileState state_of(const fs::path& p) { return {read_bytes(p), fs::last_write_time(p)}; }

TEST(SingleInstance, SecondStartOfTheSameUserEndsSilentlyAndTouchesNothing) {
    ScratchDir root;
    const fs::path home = root / "home";
    fs::create_directory(home);
    Program first(install(root / "a"), home);
    wait_until_past_the_check(first, root / "a");

    const fs::path b = root / "b";
    Program second(install(b), home);
    const FileState tasks_before = state_of(b / "tasks.t");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(second.errors().find("orvanta:"), std::string::npos) << second.errors();
    EXPECT_FALSE(fs::exists(b / "Backup")) << "no backup taken";
    EXPECT_FALSE(fs::exists(b / "settings.t"));
    EXPECT_FALSE(fs::exists(b / "record.json"));
    EXPECT_TRUE(state_of(b / "tasks.t") == tasks_before) << "the task file was rewritten";
    EXPECT_TRUE(first.running());

    // The first one is still there and closes through the end of the session, saving.
    first.terminate();
    EXPECT_EQ(first.wait(), 0) << first.errors();
    EXPECT_TRUE(fs::exists(root / "a" / "settings.t"));
}

TEST(SingleInstance, AnotherUsersHomeDoesNotBlock) {
    ScratchDir root;
    fs::create_directory(root / "home1");
    fs::create_directory(root / "home2");
    Program first(install(root / "a"), root / "home1");
    wait_until_past_the_check(first, root / "a");
    // The name lives in the user's home: a different home stands for a different user here.
    Program second(install(root / "b"), root / "home2");
    wait_until_past_the_check(second, root / "b");
    first.terminate();
    second.terminate();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
}

enum class Marker { file, folder };

class NoCheckerTest : public ::testing::TestWithParam<Marker> {
protected:
    void mark(const fs::path& dir) {
        if (GetParam() == Marker::file)
            write_bytes(dir / "NoSingleInstanceChecker.txt", "");
        else
            fs::create_directory(dir / "NoSingleInstanceChecker.txt");
    }
};

TEST_P(NoCheckerTest, MarkedFolderRunsBesideAnOrdinaryStartEitherWay) {
    ScratchDir root;
    const fs::path home = root / "home";
    fs::create_directory(home);
    fs::path marked = install(root / "marked");
    mark(root / "marked");

    // Ordinary first, marked second: the marked one takes no part in the check.
    {
        Program ordinary(install(root / "a"), home);
        wait_until_past_the_check(ordinary, root / "a");
        Program free_one(marked, home);
        wait_until_past_the_check(free_one, root / "marked");
        ordinary.terminate();
        free_one.terminate();
        EXPECT_EQ(ordinary.wait(), 0);
        EXPECT_EQ(free_one.wait(), 0);
    }
    fs::remove_all(root / "marked" / "Backup");
    // Marked first: it holds no name, so an ordinary start still runs.
    {
        Program free_one(marked, home);
        wait_until_past_the_check(free_one, root / "marked");
        Program ordinary(install(root / "b"), home);
        wait_until_past_the_check(ordinary, root / "b");
        ordinary.terminate();
        free_one.terminate();
        EXPECT_EQ(ordinary.wait(), 0);
        EXPECT_EQ(free_one.wait(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(FileOrFolder, NoCheckerTest, ::testing::Values(Marker::file, Marker::folder),
                         [](const auto& info) { return info.param == Marker::file ? "file" : "folder"; });

TEST(StartUp, TheEndOfTheSessionDuringTheFirstUseQuestionEndsTheProgram) {
    ScratchDir root;
    fs::create_directory(root / "home");
    Program p(install(root / "a", /*with_tasks=*/false), root / "home");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window_shown("新用户？")) {
        ASSERT_TRUE(p.running()) << "ended before the question: " << p.errors();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no question within a minute";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    p.terminate();
    EXPECT_EQ(p.wait_for(std::chrono::seconds(20)), 0) << p.errors();
    // Nothing was there to save, and nothing was: no sample tasks, no task file.
    EXPECT_FALSE(fs::exists(root / "a" / "tasks.t"));
}

TEST(StartUp, AFontThatCannotBeFoundEndsTheStartBeforeAnythingElse) {
    ScratchDir root;
    fs::create_directory(root / "home");
    // A font configuration that knows no font at all.
    write_bytes(root / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    fs::path exe = install(root / "a", /*with_tasks=*/false);
    Program p(exe, root / "home", {{"FONTCONFIG_FILE", (root / "fonts.conf").string()}});
    EXPECT_EQ(p.wait_for(std::chrono::seconds(30)), 1) << p.errors();
    EXPECT_NE(p.errors().find("start-up failed"), std::string::npos) << p.errors();
    // Before the backup, the first-use question and the sample copy.
    EXPECT_FALSE(fs::exists(root / "a" / "Backup"));
    EXPECT_FALSE(fs::exists(root / "a" / "tasks.t"));
    EXPECT_FALSE(fs::exists(root / "a" / "settings.t"));
}

TEST(StartUp, MissingSplashPictureEndsTheStartWithAReason) {
    ScratchDir root;
    fs::create_directory(root / "home");
    fs::path exe = install(root / "a");
    fs::remove(root / "a" / "resource" / "splash.bmp");
    Program p(exe, root / "home");
    EXPECT_EQ(p.wait(), 1);
    EXPECT_NE(p.errors().find("splash"), std::string::npos) << p.errors();
    EXPECT_FALSE(fs::exists(root / "a" / "Backup"));
}

TEST(StartUp, UnreadableUpdateFileDoesNotStopTheStart) {
    ScratchDir root;
    fs::create_directory(root / "home");
    fs::path exe = install(root / "a");
    write_bytes(root / "a" / "latest_version.txt", "1.8.\xff\xfe.1\r\n");
    Program p(exe, root / "home");
    wait_until_past_the_check(p, root / "a");
    p.terminate();
    EXPECT_EQ(p.wait(), 0);
}

// ---------------------------------------------------------------- one run per data folder

// Every file below dir with its bytes and time stamp, but the test's own capture of stderr.
std::map<std::string, FileState> tree_state(const fs::path& dir) {
    std::map<std::string, FileState> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != "stderr.txt")
            out[fs::relative(e.path(), dir).string()] = state_of(e.path());
    return out;
}

std::string command_output(const std::string& cmd) {
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
    return out;
}

// Polls every 20 ms for up to 20 s.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// The first run's start-up backup is complete once its copy of tasks.t stands under its final name.
void wait_for_the_backup(Program& p, const fs::path& dir) {
    wait_until_past_the_check(p, dir);
    EXPECT_TRUE(eventually([&] {
        for (const auto& e : fs::recursive_directory_iterator(dir / "Backup"))
            if (e.path().filename().string().ends_with("_tasks.t")) return true;
        return false;
    }));
}

// Another HOME stands for another user (or sudo): the per-user name does not see the first run,
// the folder lock does.
TEST(OneDataFolder, ARunUnderAnotherHomeEndsSilentlyAndTouchesNothing) {
    ScratchDir root;
    fs::create_directory(root / "home1");
    fs::create_directory(root / "home2");
    const fs::path a = root / "a";
    const fs::path exe = install(a);
    Program first(exe, root / "home1");
    wait_for_the_backup(first, a);
    // A save of the first run in progress: only the folder's holder may clean such files away.
    const fs::path in_progress = a / ".tasks.t.tmp-0123456789ab";
    write_bytes(in_progress, "half a save");
    const auto before = tree_state(a);

    Program second(exe, root / "home2");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(second.errors().find("orvanta:"), std::string::npos) << second.errors();
    EXPECT_TRUE(tree_state(a) == before) << "no backup, no save, no clean-up";
    EXPECT_TRUE(fs::exists(in_progress));
    EXPECT_TRUE(first.running());

    first.terminate();
    EXPECT_EQ(first.wait(), 0) << first.errors();
    EXPECT_TRUE(fs::exists(a / "settings.t"));
}

// NoSingleInstanceChecker.txt lifts the per-user name only: two runs on one folder would each
// save over the other's changes.
TEST(OneDataFolder, NoSingleInstanceCheckerDoesNotLiftTheFolderLock) {
    ScratchDir root;
    fs::create_directory(root / "home");
    const fs::path a = root / "a";
    const fs::path exe = install(a);
    write_bytes(a / "NoSingleInstanceChecker.txt", "");
    Program first(exe, root / "home");
    wait_for_the_backup(first, a);
    const auto before = tree_state(a);
    Program second(exe, root / "home");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_TRUE(tree_state(a) == before);
    first.terminate();
    EXPECT_EQ(first.wait(), 0);
}

TEST(OneDataFolder, TemporaryFilesOfInterruptedSavesGoAtTheNextStart) {
    ScratchDir root;
    fs::create_directory(root / "home");
    const fs::path a = root / "a";
    const fs::path exe = install(a);
    const fs::path day = a / "Backup" / "20240101";
    fs::create_directories(day);
    const fs::path stale[] = {a / ".tasks.t.tmp-0123456789ab", a / ".record.json.tmp-aaaaaaaaaaaa",
                              day / ".0930_settings.t.tmp-bbbbbbbbbbbb"};
    const fs::path kept[] = {a / "notes.txt", a / ".notes.txt.tmp-0123456789ab", day / "0930_tasks.t"};
    for (const auto& p : stale) write_bytes(p, std::string(100000, 'x'));
    for (const auto& p : kept) write_bytes(p, "keep");

    Program p(exe, root / "home");
    EXPECT_TRUE(eventually([&] { return !fs::exists(stale[0]) && !fs::exists(stale[1]) && !fs::exists(stale[2]); }))
        << p.errors();
    for (const auto& k : kept) EXPECT_EQ(read_bytes(k), "keep") << k;
    EXPECT_TRUE(p.running());
    p.terminate();
    EXPECT_EQ(p.wait(), 0);
}

// The backup's failure reaches the user in a box of its own once the main window is up.
TEST(StartUp, AFailedBackupIsToldInABoxOverTheWindow) {
    ScratchDir root;
    fs::create_directory(root / "home");
    const fs::path exe = install(root / "a");
    write_bytes(root / "a" / "Backup", "a plain file where the folder belongs");
    Program p(exe, root / "home");
    EXPECT_TRUE(eventually([] { return command_output("xwininfo -root -tree").find("\"备份失败\"") != std::string::npos; }))
        << p.errors();
    EXPECT_NE(command_output("xwininfo -root -tree").find(core::C_TITLE), std::string::npos);
    EXPECT_NE(p.errors().find("Backup"), std::string::npos) << p.errors();
    p.terminate();
    EXPECT_EQ(p.wait(), 0);
}

// ---------------------------------------------------------------- a file-size limit

// Focus records enough to pass the limit below: a record.json of about 20 kB.
std::string many_records() {
    std::string out = "[";
    for (int k = 0; k < 200; ++k) {
        const std::string start = std::to_string(1700000000 + 3600 * k);
        if (k) out += ", ";
        out += "[" + start + ".5, " + start + ".5, 1500, [[\"\u4efb\u52a1\", null]], 1500, 0, " + start + ".5]";
    }
    return out + "]";
}

struct LimitCase {
    const char* lang;
    // The system's text for EFBIG in that locale: the program speaks the user's language, its
    // own texts as much as the system's.
    const char* reason;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << "LANG=" << c.lang; }

class UnderAFileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

// `ulimit -f` below the data files' sizes: every copy and save of them fails with EFBIG. The
// system's signal for it ends a process by default; the program must go on, tell the failed
// backup, and leave no file cut short.
TEST_P(UnderAFileSizeLimit, TheBackupFailsAsAnyFailedWriteAndEveryDataFileStaysWhole) {
    constexpr rlim_t limit = 2000;
    ScratchDir root;
    fs::create_directory(root / "home");
    const fs::path a = root / "a";
    const fs::path exe = install(a);
    write_bytes(a / "record.json", many_records());
    const std::string tasks_before = read_bytes(a / "tasks.t");
    const std::string records_before = read_bytes(a / "record.json");
    ASSERT_GT(tasks_before.size(), limit);
    ASSERT_GT(records_before.size(), limit);

    Program p(exe, root / "home", {{"LANG", GetParam().lang}}, limit);
    const auto box_shown = [] { return command_output("xwininfo -root -tree").find("\"备份失败\"") != std::string::npos; };
    EXPECT_TRUE(eventually([&] { return !p.running() || box_shown(); })) << p.errors();
    ASSERT_TRUE(p.running()) << "exit status " << p.wait() << ": " << p.errors();
    EXPECT_TRUE(box_shown());
    EXPECT_NE(p.errors().find(GetParam().reason), std::string::npos) << p.errors();

    // The end of the session saves without asking: the save fails the same way and is told.
    p.terminate();
    EXPECT_EQ(p.wait_for(std::chrono::seconds(60)), 0) << p.errors();
    EXPECT_NE(p.errors().find("saving at the end of the session failed"), std::string::npos) << p.errors();

    EXPECT_EQ(read_bytes(a / "tasks.t"), tasks_before);
    EXPECT_EQ(read_bytes(a / "record.json"), records_before);
    if (fs::exists(a / "settings.t")) {
        EXPECT_NO_THROW(core::pickle::decode(read_bytes(a / "settings.t")));
    }
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a cut-off write stayed: " << e.path();
        // A backup copy that exists is whole: "HHMM_" before the data file's name.
        if (e.is_regular_file() && e.path().parent_path().parent_path() == a / "Backup") {
            EXPECT_EQ(read_bytes(e.path()), read_bytes(a / name.substr(5))) << e.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, UnderAFileSizeLimit,
                         ::testing::Values(LimitCase{"C", "File too large"}, LimitCase{"zh_CN.UTF-8", "文件过大"}),
                         [](const auto& info) { return info.index == 0 ? "C" : "Chinese"; });

}  // namespace
