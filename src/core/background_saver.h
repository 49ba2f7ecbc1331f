// Writes data files on a thread of its own, so that a long history's record.json (120 MB for a
// million records, a third of a second of writing and syncing) never holds up the window.
//
// Writes happen in the order they were asked for, each atomically (write_file_atomic): a file is
// either the old one or the new one, whole. A write asked for while another runs waits for it; a
// later one for the same file takes the place of one still waiting, since it holds everything
// the waiting one held. The destructor waits for every write asked for.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace core {

class BackgroundSaver {
public:
    // Runs on the saver's thread once the write is done: the SaveError's message, or nullopt.
    // A write replaced before it began never calls its own: the one that took its place
    // reports for both.
    using Done = std::function<void(const std::optional<std::string>& error)>;

    BackgroundSaver() = default;
    BackgroundSaver(const BackgroundSaver&) = delete;
    BackgroundSaver& operator=(const BackgroundSaver&) = delete;
    ~BackgroundSaver();

    void save(std::filesystem::path path, std::vector<std::string> pieces, Done done);
    // Returns once every write asked for so far is done (their Done calls included).
    void wait();

private:
    struct Job {
        std::filesystem::path path;
        std::vector<std::string> pieces;
        Done done;
    };
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace core
