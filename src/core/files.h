// File access for the data files: whole-file reads, atomic replacement, moving a bad file aside.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Writes to a temporary file in the same folder, fsyncs it, renames it over the path (keeping an
// existing file's mode bits) and fsyncs the folder. On any failure the old file stays as it was,
// the temporary file is removed and SaveError is thrown.
void write_file_atomic(const fs::path& path, std::string_view bytes);

// Renames an unreadable file to "<name>.unreadable-YYYYmmdd-HHMMSS" (local time of now), adding
// "-2", "-3" … when that name is taken, and returns the new path. Throws SaveError on failure.
fs::path move_aside(const fs::path& path, std::time_t now);

}  // namespace core
