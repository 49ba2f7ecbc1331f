// Makes writes past a few bytes fail (EFBIG) even for root, whom permission bits do not stop: a
// full disk for the scope.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files.h"

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // As the program's main does; the program test under a limit checks that it does.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int);
};

// A save of `path` that the system kills half-way, as a power cut or a kill -9 would end it: the
// temporary file stays behind. Runs in a child process.
inline void kill_a_save_part_way(const std::filesystem::path& path) {
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit lim{};
            getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &lim);
            core::write_file_atomic(path, std::string(1000, 'x'));
            std::exit(0);
        },
        testing::KilledBySignal(SIGXFSZ), "");
}
