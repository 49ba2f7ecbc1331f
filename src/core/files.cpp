#include "core/files.h"

#include "core/startup_backup.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

namespace core {

namespace {

std::string reason(const fs::path& path, int err) { return path.string() + ": " + std::strerror(err); }

// Closes on scope exit; the error of an explicit close() is the caller's to check.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// The file the data really lives in: a symlinked data file keeps its link, and the new
// content replaces the file it points to.
fs::path resolve_target(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path : real;
}

// Created like any new file (mode 0666 less umask and default ACLs), under a name nobody else uses.
int create_temp(const fs::path& target, fs::path& temp) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const fs::path dir = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".tmp-%012llx", (unsigned long long)(rng() & 0xffffffffffffULL));
        temp = dir / ("." + target.filename().string() + suffix);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void sync_folder(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename stands; only its durability is less certain
    ::fsync(fd);
    ::close(fd);
}

// Fills a new temporary file beside target (fill returns the reason of a failure, or nothing),
// gives it mode, makes it durable and renames it over target. On any failure the temporary file
// is removed, target stays as it was and SaveError is thrown; `shown` names the file in it.
template <class Fill>
void replace_through_temp(const fs::path& shown, const fs::path& target, std::optional<mode_t> mode, Fill fill) {
    fs::path temp;
    int raw = create_temp(target, temp);
    if (raw < 0) throw SaveError(reason(shown, errno));
    Fd fd(raw);

    auto fail = [&](const std::string& why) {
        if (fd.fd >= 0) ::close(fd.release());
        ::unlink(temp.c_str());
        throw SaveError(why);
    };

    if (mode && ::fchmod(fd.fd, *mode) != 0) fail(reason(shown, errno));
    if (std::string why = fill(fd.fd); !why.empty()) fail(why);
    if (::fsync(fd.fd) != 0) fail(reason(shown, errno));
    if (::close(fd.release()) != 0) fail(reason(shown, errno));
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(reason(shown, errno));
    sync_folder(target.parent_path());
}

// The open regular file at path, with its status; nullopt when nothing exists there.
std::optional<int> open_regular(const fs::path& path, struct stat& st) {
    // O_NONBLOCK keeps a FIFO in the data file's place from hanging the start.
    int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (raw < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw ReadError(reason(path, errno));
    }
    Fd fd(raw);
    if (::fstat(fd.fd, &st) != 0) throw ReadError(reason(path, errno));
    if (S_ISDIR(st.st_mode)) throw ReadError(reason(path, EISDIR));
    if (!S_ISREG(st.st_mode)) throw ReadError(path.string() + ": not a regular file");
    return fd.release();
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path) {
    struct stat st {};
    const std::optional<int> raw = open_regular(path, st);
    if (!raw) return std::nullopt;
    Fd fd(*raw);

    // Straight into the result, as much as the size said; what a file that grew meanwhile has
    // beyond that comes through a small buffer.
    std::string out(size_t(st.st_size), '\0');
    size_t used = 0;
    char more[4096];
    for (;;) {
        char* into = used < out.size() ? out.data() + used : more;
        const size_t room = used < out.size() ? out.size() - used : sizeof more;
        ssize_t n = ::read(fd.fd, into, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ReadError(reason(path, errno));
        }
        if (n == 0) break;
        if (into == more) out.append(more, size_t(n));
        used += size_t(n);
    }
    out.resize(used);
    return out;
}

FileBytes::FileBytes(FileBytes&& o) noexcept : map_(o.map_), size_(o.size_), copy_(std::move(o.copy_)) {
    o.map_ = nullptr;
    o.size_ = 0;
}

FileBytes& FileBytes::operator=(FileBytes&& o) noexcept {
    if (this != &o) {
        if (map_) ::munmap(const_cast<char*>(map_), size_);
        map_ = o.map_;
        size_ = o.size_;
        copy_ = std::move(o.copy_);
        o.map_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}

FileBytes::~FileBytes() {
    if (map_) ::munmap(const_cast<char*>(map_), size_);
}

std::optional<FileBytes> map_file(const fs::path& path) {
    struct stat st {};
    const std::optional<int> raw = open_regular(path, st);
    if (!raw) return std::nullopt;
    Fd fd(*raw);
    FileBytes out;
    if (st.st_size > 0) {
        void* m = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.fd, 0);
        if (m != MAP_FAILED) {
            out.map_ = static_cast<const char*>(m);
            out.size_ = size_t(st.st_size);
            return out;
        }
    }
    // Empty, or a file system that cannot map it: read it.
    ::close(fd.release());
    std::optional<std::string> bytes = read_file(path);
    if (!bytes) return std::nullopt;
    out.copy_ = std::move(*bytes);
    return out;
}

namespace {

void write_atomic(const fs::path& path, const std::string_view* pieces, size_t count) {
    // The start-up backup copies the files as the last run left them, and its clean-up of stale
    // temporary files must not take this write's: every write waits for it.
    wait_for_startup_backup();
    const fs::path target = resolve_target(path);
    struct stat old {};
    const bool had_old = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    replace_through_temp(path, target, had_old ? std::optional<mode_t>(old.st_mode & 07777) : std::nullopt,
                         [&](int fd) {
                             for (size_t k = 0; k < count; ++k)
                                 if (!write_all(fd, pieces[k])) return reason(path, errno);
                             return std::string();
                         });
}

}  // namespace

void copy_file_atomic(const fs::path& src, const fs::path& dest) {
    struct stat st {};
    std::optional<int> raw;
    try {
        raw = open_regular(src, st);
    } catch (const ReadError& e) {
        throw SaveError(e.what());  // a copy that cannot be made is a failed save of dest
    }
    if (!raw) throw SaveError(reason(src, ENOENT));
    Fd in(*raw);
    replace_through_temp(dest, dest, mode_t(st.st_mode & 07777), [&](int out) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(in.fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return reason(src, errno);
            }
            if (n == 0) return std::string();
            if (!write_all(out, std::string_view(buf, size_t(n)))) return reason(dest, errno);
        }
    });
}

std::optional<std::string> temp_file_target(std::string_view name) {
    constexpr std::string_view marker = ".tmp-";
    constexpr size_t digits = 12;
    if (name.size() < 2 + marker.size() + digits || name.front() != '.') return std::nullopt;
    const size_t at = name.size() - digits - marker.size();
    if (name.substr(at, marker.size()) != marker) return std::nullopt;
    for (char c : name.substr(at + marker.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return std::string(name.substr(1, at - 1));
}

void write_file_atomic(const fs::path& path, std::string_view bytes) { write_atomic(path, &bytes, 1); }

void write_file_atomic(const fs::path& path, const std::vector<std::string>& pieces) {
    std::vector<std::string_view> views(pieces.begin(), pieces.end());
    write_atomic(path, views.data(), views.size());
}

fs::path move_aside(const fs::path& path, std::time_t now) {
    wait_for_startup_backup();  // the backup copies the file under its own name first
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = path.filename().string() + ".unreadable-" + stamp;

    for (int n = 1; n < 10000; ++n) {
        fs::path aside = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        // Never replace an earlier set-aside file, even one that appears between check and rename.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            sync_folder(path.parent_path());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) throw SaveError(reason(path, errno));
        // The file system cannot refuse to replace: check first instead.
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) != 0) throw SaveError(reason(path, errno));
        sync_folder(path.parent_path());
        return aside;
    }
    throw SaveError(reason(path, EEXIST));
}

std::string keep_aside_and_rewrite(const fs::path& path, std::string_view bytes, const std::string& what,
                                   const std::string& loaded, std::string_view write_failed, std::time_t now) {
    fs::path aside;
    try {
        aside = move_aside(path, now);
    } catch (const SaveError& e) {
        // Never save over bytes the user may still want back.
        return what + "；原文件无法另存（" + e.what() + "）。" + loaded;
    }
    std::string message = what + "；原文件已另存为 “" + aside.filename().string() + "”，" + loaded;
    try {
        write_file_atomic(path, bytes);
    } catch (const SaveError& e) {
        message += "\n" + std::string(write_failed) + e.what();
    }
    return message;
}

}  // namespace core
