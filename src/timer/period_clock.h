// The clocks a focus period is measured by. The wall clock gives the instants a record stores;
// the time that passes comes from a clock that setting the system time does not move, so a step
// of the wall clock during a period changes neither its length nor its end.
#pragma once

#include <time.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

namespace timer {

// Seconds on CLOCK_BOOTTIME: it never steps back and, unlike CLOCK_MONOTONIC, goes on during a
// suspend, so a period that spans one counts the time as the wall clock would.
inline double boot_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The main window's clock: wall() in epoch seconds, monotonic() for spans. Assigning one function
// (a test's clock) drives both with it; a test that wants them to disagree sets each member.
struct Clock {
    std::function<double()> wall;
    std::function<double()> monotonic;

    Clock(std::function<double()> w, std::function<double()> m) : wall(std::move(w)), monotonic(std::move(m)) {}

    template <class F>
        requires(std::is_invocable_r_v<double, F&> && !std::is_same_v<std::decay_t<F>, Clock>)
    Clock& operator=(F f) {
        wall = f;
        monotonic = std::move(f);
        return *this;
    }

    double operator()() const { return wall(); }
};

// Where a running period has got to: the wall-clock instant of its start plus the monotonic time
// since then.
class PeriodClock {
public:
    void start(double wall, double monotonic) {
        start_wall_ = wall;
        start_monotonic_ = monotonic;
        running_ = true;
    }
    void stop() { running_ = false; }
    bool running() const { return running_; }

    // The period's present instant; `wall` itself when no period was started here.
    double now(double wall, double monotonic) const {
        return running_ ? start_wall_ + std::max(0.0, monotonic - start_monotonic_) : wall;
    }

private:
    double start_wall_ = 0;
    double start_monotonic_ = 0;
    bool running_ = false;
};

}  // namespace timer
