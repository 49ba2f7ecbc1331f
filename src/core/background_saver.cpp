#include "core/background_saver.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/files.h"
#include "core/memory.h"

namespace core {

BackgroundSaver::~BackgroundSaver() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundSaver::save(std::filesystem::path path, std::vector<std::string> pieces, Done done) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.path == path; });
        Job job{std::move(path), std::move(pieces), std::move(done)};
        if (same != waiting_.end()) *same = std::move(job);
        else waiting_.push_back(std::move(job));
        // Started on the first write: most runs of the program never ask for one.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void BackgroundSaver::wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return waiting_.empty() && !writing_; });
}

void BackgroundSaver::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopping, and nothing left to write
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        hold.unlock();
        std::optional<std::string> error;
        try {
            write_file_atomic(job.path, job.pieces);
        } catch (const std::exception& e) {  // SaveError, or memory running out
            error = e.what();
        }
        job.pieces.clear();
        job.pieces.shrink_to_fit();
        // A large file's text was as large again in memory: give it back.
        release_free_memory(size_t(32) << 20);
        if (job.done) {
            try {
                job.done(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "orvanta: reporting a save: %s\n", e.what());
            }
        }
        hold.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace core
