// Which processors a bench may use, and holding this process to one of them: a program that
// spreads its work over threads is compared with a one-thread yardstick on all cores and on one.
#pragma once

#include <sched.h>
#include <sys/types.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The processors this process may be scheduled on.
inline std::vector<int> allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> out;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) out.push_back(c);
    return out;
}

// CPU time of the whole process, every thread's and those already ended, in milliseconds.
inline double process_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// CPU time of the calling thread alone: what the process took beyond it, other threads did.
inline double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double wall_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Holds every thread of this process to one processor while it lives, as taskset -c would: the
// threads a load starts meanwhile inherit it from the thread that starts them. The masks the
// threads had come back at the end.
class OnOneCore {
public:
    explicit OnOneCore(int cpu) : cpu_(cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            const pid_t tid = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
            cpu_set_t had;
            CPU_ZERO(&had);
            if (sched_getaffinity(tid, sizeof had, &had) != 0) continue;
            if (sched_setaffinity(tid, sizeof one, &one) != 0) {
                std::perror("sched_setaffinity");
                std::exit(1);  // a figure said to be on one core must be
            }
            saved_.push_back({tid, had});
        }
    }
    ~OnOneCore() {
        for (const auto& [tid, had] : saved_) sched_setaffinity(tid, sizeof had, &had);
    }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;
    int cpu() const { return cpu_; }

private:
    int cpu_;
    std::vector<std::pair<pid_t, cpu_set_t>> saved_;
};

}  // namespace bench
