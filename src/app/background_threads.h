// Every background thread of the program is started here and joined after the event loop, so
// none is cut off while it writes a file and none outlives the data it was handed.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace background {

// Starts fn on a new registered thread. An exception that leaves fn is caught and written to
// stderr (an escaping exception would end the process).
void start(std::string name, std::function<void()> fn);

// Starts fn on a registered thread after delay. Not cancellable: it runs even when the window
// has closed meanwhile, and join_all() waits for it.
void start_after(std::chrono::milliseconds delay, std::string name, std::function<void()> fn);

// Joins every thread started so far, including any started while joining. Called once the event
// loop has ended.
void join_all();

// Threads started and not yet joined.
size_t pending();

}  // namespace background
