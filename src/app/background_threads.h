// Every background thread of the program is started here and joined after the event loop, so
// none is cut off while it writes a file and none outlives the data it was handed.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace background {

// What a starter keeps of one thread: whether it was started and whether its work has ended.
// A default handle stands for a thread that was never started, which counts as ended.
class Handle {
public:
    Handle() = default;
    bool started() const { return done_ != nullptr; }
    bool finished() const { return !done_ || done_->load(std::memory_order_acquire); }

private:
    friend Handle start(std::string name, std::function<void()> fn);
    explicit Handle(std::shared_ptr<const std::atomic<bool>> done) : done_(std::move(done)) {}
    std::shared_ptr<const std::atomic<bool>> done_;
};

// Starts fn on a new registered thread. An exception that leaves fn is caught and written to
// stderr (an escaping exception would end the process); the handle reports the end either way.
Handle start(std::string name, std::function<void()> fn);

// Starts fn on a registered thread after delay; when the end of the session is asked for first,
// the thread ends at once without running fn. Otherwise it runs even when the window has closed
// meanwhile, and join_all() waits for it.
Handle start_after(std::chrono::milliseconds delay, std::string name, std::function<void()> fn);

// Joins every thread started so far, including any started while joining. Called once the event
// loop has ended.
void join_all();

// Threads started and not yet joined. Threads that have ended are joined at the next start, so a
// long run does not pile up the stacks of finished workers.
size_t pending();

}  // namespace background
