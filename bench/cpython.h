// CPython as a bench's yardstick: Debian's own interpreter, never the first python3 on the PATH
// (a locally built one may be slower, which would flatter every ratio), run without a shell.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline constexpr const char* kPython = "/usr/bin/python3";

// A child whose standard input and output are pipes; argv[0] is the program's path.
class Child {
public:
    bool start(const std::vector<std::string>& argv) {
        // Close-on-exec, so that no later child holds this one's input open; dup2 clears it.
        int to_child[2], from_child[2];
        if (pipe2(to_child, O_CLOEXEC) != 0) return false;
        if (pipe2(from_child, O_CLOEXEC) != 0) {
            close(to_child[0]);
            close(to_child[1]);
            return false;
        }
        // Made before the fork: the child of a process with threads may not allocate.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            execv(args[0], args.data());
            _exit(127);
        }
        if (pid_ < 0) {
            for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
            return false;
        }
        close(to_child[0]);
        close(from_child[1]);
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
        return in_ && out_;
    }
    bool send(const std::string& line) {
        if (!in_) return false;
        std::fprintf(in_, "%s\n", line.c_str());
        return std::fflush(in_) == 0;
    }
    void close_input() {
        if (in_) std::fclose(in_);
        in_ = nullptr;
    }
    // One line without its end; false at the end of the child's output.
    bool read_line(std::string& line) {
        line.clear();
        if (!out_) return false;
        int c;
        while ((c = std::fgetc(out_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        return c != EOF || !line.empty();
    }
    // Waits for the child; its exit status, or -1.
    int finish() {
        close_input();
        if (out_) std::fclose(out_);
        out_ = nullptr;
        int status = 0;
        const bool reaped = pid_ > 0 && waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Child() { finish(); }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// Runs a CPython script to its end; true when it exited with 0. Its output goes to *output.
inline bool run_python(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::vector<std::string> argv{kPython};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child;
    if (!child.start(argv)) return false;
    child.close_input();
    std::string all;
    for (std::string line; child.read_line(line);) all += line + "\n";
    if (output) *output = all;
    return child.finish() == 0;
}

// A CPython script serving timed runs: it answers "ready VERSION" once, then each request line
// with "WALL_MS CPU_MS" of one run (anything else when it cannot).
class PythonServer {
public:
    struct Run {
        double wall_ms = -1, cpu_ms = -1;
        bool ok() const { return wall_ms >= 0; }
    };
    bool start(std::vector<std::string> args) {
        std::signal(SIGPIPE, SIG_IGN);  // a child gone shows as a failed run, not the bench's end
        args.insert(args.begin(), kPython);
        if (!child_.start(args)) return false;
        std::string ready;
        if (!child_.read_line(ready) || ready.rfind("ready", 0) != 0) return false;
        version_ = ready.size() > 6 ? ready.substr(6) : "?";
        return true;
    }
    Run run(const std::string& what) {
        Run r;
        std::string line;
        if (!child_.send(what) || !child_.read_line(line)) return r;
        double wall = 0, cpu = 0;
        if (std::sscanf(line.c_str(), "%lf %lf", &wall, &cpu) == 2) r = {wall, cpu};
        return r;
    }
    const std::string& version() const { return version_; }

private:
    Child child_;
    std::string version_;
};

}  // namespace bench
