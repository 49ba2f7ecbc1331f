// File access for the data files: whole-file reads, atomic replacement, moving a bad file aside.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

namespace fs = std::filesystem;

// A data file could not be written; the previous file is still whole. what() names the file
// and the system's reason.
struct SaveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file exists but could not be read.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole content, or nullopt when nothing exists at the path. Throws ReadError when the path
// exists but cannot be read (a folder, no permission, an I/O error).
std::optional<std::string> read_file(const fs::path& path);

// A whole file's content, mapped into memory where it can be (a decoder reads it once, and a
// copy would cost a quarter of a large load), else read. The program replaces its data files by
// renaming new ones over them, so a mapped file keeps its content for as long as it is held.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(FileBytes&& o) noexcept;
    FileBytes& operator=(FileBytes&& o) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    std::string_view view() const { return map_ ? std::string_view(map_, size_) : std::string_view(copy_); }
    bool empty() const { return view().empty(); }

private:
    friend std::optional<FileBytes> map_file(const fs::path& path);
    const char* map_ = nullptr;
    size_t size_ = 0;
    std::string copy_;
};

// The same outcomes as read_file: nullopt when nothing exists at the path, ReadError when it
// cannot be read.
std::optional<FileBytes> map_file(const fs::path& path);

// Writes to a temporary file in the same folder, fsyncs it, renames it over the path (keeping an
// existing file's mode bits) and fsyncs the folder. On any failure the old file stays as it was,
// the temporary file is removed and SaveError is thrown. Waits for the start-up backup first.
void write_file_atomic(const fs::path& path, std::string_view bytes);
// The same for content given in pieces, written one after the other.
void write_file_atomic(const fs::path& path, const std::vector<std::string>& pieces);

// Copies src's bytes and permission bits (not its time stamps) to dest the same way: through a
// temporary file beside dest that is renamed over it once complete. A copy that fails part-way is
// removed and dest stays as it was; throws SaveError naming the file and the reason.
void copy_file_atomic(const fs::path& src, const fs::path& dest);

// The final name that a temporary file of write_file_atomic or copy_file_atomic stands for
// (".<final>.tmp-" and 12 lower-case hex digits), or nullopt for any other name.
std::optional<std::string> temp_file_target(std::string_view name);

// Renames an unreadable file to "<name>.unreadable-YYYYmmdd-HHMMSS" (local time of now), adding
// "-2", "-3" … when that name is taken, and returns the new path. Throws SaveError on failure.
// Waits for the start-up backup first.
fs::path move_aside(const fs::path& path, std::time_t now);

// A data file that held entries no row could be made of: its bytes go aside (move_aside), then
// `bytes`, the readable rows in the program's own form, are written in its place. Returns what to
// tell the user: `what`, where the original went (or why it stayed), `loaded`, and a failed
// write after `write_failed`.
std::string keep_aside_and_rewrite(const fs::path& path, std::string_view bytes, const std::string& what,
                                   const std::string& loaded, std::string_view write_failed, std::time_t now);

}  // namespace core
