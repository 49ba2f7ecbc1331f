// A folder of its own for one run of a built program: a copy of the executable as "orvanta" and
// of its resources, a HOME below it, the run's output in run.log, and the child ended should a test
// leave it running.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../scratch_dir.h"
#include "core/files.h"

class ProgramFolder : public testing::Test {
protected:
    ProgramFolder(const char* scratch_name, const char* exe) : scratch{scratch_name}, exe_(exe) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(dir / "home");
        fs::copy_file(exe_, dir / "orvanta");
        fs::create_directories(dir / "resource");
        for (const auto& e : fs::directory_iterator(ORVANTA_RESOURCE_DIR))
            if (e.is_regular_file()) fs::copy_file(e.path(), dir / "resource" / e.path().filename());
    }

    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The exit status once the program has ended within `limit`; -1 when it still runs.
    int wait_for_exit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    static std::string read_bytes(const std::filesystem::path& p) { return core::read_file(p).value_or(std::string()); }
    std::string log() const { return read_bytes(dir / "run.log"); }

    ScratchDir scratch;
    std::filesystem::path dir = scratch.path();
    pid_t pid = -1;

private:
    const char* exe_;
};
