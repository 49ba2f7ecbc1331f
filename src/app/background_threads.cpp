#include "app/background_threads.h"

#include <cstdio>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

#include "platform/session_end.h"

namespace background {
namespace {

struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct Registry {
    std::mutex mutex;
    std::list<Entry> threads;
    void join_all() {
        for (;;) {
            // Moved out under the lock but joined after its release: work that itself calls
            // start() needs the mutex, and would deadlock with a join that held it.
            std::thread t;
            {
                std::lock_guard lock(mutex);
                if (threads.empty()) return;
                t = std::move(threads.front().thread);
                threads.pop_front();
            }
            if (t.joinable()) t.join();
        }
    }
    // Under mutex. A thread whose work has ended is at most a few instructions from its exit.
    void join_finished() {
        for (auto it = threads.begin(); it != threads.end();) {
            if (!it->done->load(std::memory_order_acquire)) {
                ++it;
                continue;
            }
            if (it->thread.joinable()) it->thread.join();
            it = threads.erase(it);
        }
    }
    // A program that forgets join_all() must not end in std::terminate at exit.
    ~Registry() { join_all(); }
};

Registry& registry() {
    static Registry r;
    return r;
}

void run(const std::string& name, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta: thread %s: %s\n", name.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "orvanta: thread %s: unknown error\n", name.c_str());
    }
}

}  // namespace

Handle start(std::string name, std::function<void()> fn) {
    Registry& r = registry();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(r.mutex);
    r.join_finished();
    r.threads.push_back({std::thread([name = std::move(name), fn = std::move(fn), done] {
                             run(name, fn);
                             // Reached even when fn throws, as run() catches that; whoever reads
                             // true with acquire also sees what fn wrote.
                             done->store(true, std::memory_order_release);
                         }),
                         done});
    return Handle(done);
}

Handle start_after(std::chrono::milliseconds delay, std::string name, std::function<void()> fn) {
    return start(std::move(name), [delay, fn = std::move(fn)] {
        // The end of the session cuts the wait short, and the work put off is dropped: the join
        // after the loop must not hold the exit for it, and a check that never asked the service
        // must not be recorded as a failed one.
        if (!platform::wait_for_session_end(delay)) fn();
    });
}

void join_all() { registry().join_all(); }

size_t pending() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.threads.size();
}

}  // namespace background
