#include "app/background_threads.h"

#include <cstdio>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

namespace background {
namespace {

struct Registry {
    std::mutex mutex;
    std::list<std::thread> threads;
    void join_all() {
        for (;;) {
            std::thread t;
            {
                std::lock_guard lock(mutex);
                if (threads.empty()) return;
                t = std::move(threads.front());
                threads.pop_front();
            }
            if (t.joinable()) t.join();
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

void start(std::string name, std::function<void()> fn) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.threads.emplace_back([name = std::move(name), fn = std::move(fn)] { run(name, fn); });
}

void start_after(std::chrono::milliseconds delay, std::string name, std::function<void()> fn) {
    start(std::move(name), [delay, fn = std::move(fn)] {
        std::this_thread::sleep_for(delay);
        fn();
    });
}

void join_all() { registry().join_all(); }

size_t pending() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.threads.size();
}

}  // namespace background
