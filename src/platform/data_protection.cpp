/*
 * Encrypts text with AES-256-GCM under a key file in the user's config folder and returns it as a
 * prefix followed by Base64. Inside the Base64 lie nonce, ciphertext and tag, in that order;
 * protect_text() and unprotect_text() must agree on this layout. The key is read from disk on each
 * use, and only protect_text() creates a missing one. Encryption reports failure by throwing,
 * whereas decryption returns nullopt for a value it cannot open.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Part of each stored value and of what the tag covers: changing it makes existing values
// unreadable.
constexpr std::string_view kPrefix = "protected:v1:";
constexpr size_t kKeySize = 32;
// GCM's default nonce length in OpenSSL; no call here sets another.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Wipes itself so the key does not linger in freed memory.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

std::runtime_error failure(const std::string& what, int err) {
    return std::runtime_error(what + ": " + std::strerror(err));
}

std::optional<fs::path> config_home() {
    // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config";
    // getpwuid_r() keeps its strings in this buffer, so the folder is copied into a path before
    // the buffer goes.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return fs::path(found->pw_dir) / ".config";
    return std::nullopt;
}

std::optional<fs::path> key_path() {
    auto base = config_home();
    if (!base) return std::nullopt;
    return *base / "orvanta" / "data-protection.key";
}

// The key file exists and holds exactly one key: true; absent: false; anything else throws.
bool read_key(const fs::path& path, Key& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file may return false, because protect_text() answers false by making a
        // key.
        if (errno == ENOENT) return false;
        throw failure(path.string(), errno);
    }
    // The spare byte exposes a file that is too long: 33 bytes read is not 32, so it is refused
    // instead of cut short.
    unsigned char buf[kKeySize + 1];
    size_t got = 0;
    // read() leaves errno alone at end of file, so an older value would pass for a read error.
    errno = 0;
    while (got < sizeof buf) {
        ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    int err = errno;
    ::close(fd);
    if (got != kKeySize) {
        OPENSSL_cleanse(buf, sizeof buf);
        throw std::runtime_error(path.string() + ": " + (got > kKeySize || err == 0 ? "not a key file" : std::strerror(err)));
    }
    std::memcpy(key.bytes.data(), buf, kKeySize);
    OPENSSL_cleanse(buf, sizeof buf);
    return true;
}

// Missing folders are made private to the user, as the XDG base directory rules ask.
void make_private_dirs(const fs::path& dir) {
    struct stat st {};
    if (dir.empty() || ::stat(dir.c_str(), &st) == 0) return;
    // Climbs to the nearest existing folder and creates the missing ones on the way back, parents
    // first. EEXIST is accepted because another process may create the folder after the stat().
    make_private_dirs(dir.parent_path());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw failure(dir.string(), errno);
}

// The key appears under its final name complete or not at all, and only once: of two instances
// starting together, the second finds the first one's key and uses it.
void make_key(const fs::path& path, Key& key) {
    make_private_dirs(path.parent_path());
    // The temporary file sits in the target folder because links and renames work only within one
    // file system. mkstemp() fills in the X characters in place.
    std::string temp = (path.parent_path() / ".data-protection.key.XXXXXX").string();
    int fd = ::mkstemp(temp.data());  // mode 0600
    if (fd < 0) throw failure(path.parent_path().string(), errno);
    // Cleans up and builds the exception for the caller to throw. The error code is passed in by
    // value, since close() and unlink() may change errno.
    auto drop = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(path.string(), err);
    };
    if (RAND_bytes(key.bytes.data(), int(kKeySize)) != 1) throw drop(EIO);
    if (::write(fd, key.bytes.data(), kKeySize) != ssize_t(kKeySize)) throw drop(errno ? errno : EIO);
    // The bytes are forced to disk before the final name exists, so a crash should not leave that
    // name on a partly written key.
    if (::fsync(fd) != 0) throw drop(errno);
    ::close(fd);

    // link() fails with EEXIST when the name is taken, where a plain rename would replace the
    // other instance's key.
    int rc = ::link(temp.c_str(), path.c_str());
    if (rc != 0 && errno != EEXIST)  // no hard links here: a rename that refuses to replace
        rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    int err = errno;
    ::unlink(temp.c_str());
    if (rc == 0) return;
    if (err != EEXIST) throw failure(path.string(), err);
    // Another instance was first: its stored key overwrites the random bytes made here, so both
    // encrypt with the same key.
    if (!read_key(path, key)) throw failure(path.string(), ENOENT);
}

std::string base64(const std::vector<unsigned char>& in) {
    // Four characters for every three bytes begun, plus the NUL that EVP_EncodeBlock() writes. 28
    // bytes need 4 * 10 + 1 = 41, and the resize leaves 40.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), in.data(), int(in.size()));
    out.resize(size_t(n));
    return out;
}

std::optional<std::vector<unsigned char>> unbase64(std::string_view in) {
    if (in.empty() || in.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // Padding may stand only in the last two places, and once it starts nothing else may
        // follow.
        if (c == '=' && i + 2 >= in.size()) {
            ++pad;
        } else if (!plain || pad) {
            return std::nullopt;
        }
    }
    std::vector<unsigned char> out(in.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
    if (n < 0 || size_t(n) < pad) return std::nullopt;
    // EVP_DecodeBlock() counts padding as zero bytes: "QQ==" decodes to 3 bytes, and taking off 2
    // leaves the single byte "A".
    out.resize(size_t(n) - pad);
    return out;
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The prefix is authenticated too, so a value cannot be relabelled as another format version.
bool add_aad(EVP_CIPHER_CTX* ctx, bool encrypt) {
    int len = 0;
    auto aad = reinterpret_cast<const unsigned char*>(kPrefix.data());
    // A null output buffer marks the input as authenticated only, not encrypted. It must be fed in
    // after the key and nonce and before the text.
    return encrypt ? EVP_EncryptUpdate(ctx, nullptr, &len, aad, int(kPrefix.size())) == 1
                   : EVP_DecryptUpdate(ctx, nullptr, &len, aad, int(kPrefix.size())) == 1;
}

}  // namespace

bool is_protected_text(std::string_view stored) { return stored.starts_with(kPrefix); }

std::string protect_text(std::string_view plain) {
    auto path = key_path();
    if (!path) throw std::runtime_error("no home folder for the data protection key");
    Key key;
    if (!read_key(*path, key)) make_key(*path, key);

    std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
    // Each call draws a fresh nonce, because GCM breaks down when one is reused under the same
    // key. Equal texts therefore give different results.
    if (RAND_bytes(out.data(), int(kNonceSize)) != 1) throw std::runtime_error("no random bytes for a nonce");
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    // The steps depend on their order: the tag can be fetched only after the final call. GCM
    // output is as long as its input, so a text of 5 bytes has its tag at offset 17.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), out.data()) != 1 ||
        !add_aad(ctx.get(), true) ||
        EVP_EncryptUpdate(ctx.get(), out.data() + kNonceSize, &len,
                          reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceSize + len, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), out.data() + kNonceSize + plain.size()) != 1)
        throw std::runtime_error("encryption failed");
    return std::string(kPrefix) + base64(out);
}

std::optional<std::string> unprotect_text(std::string_view stored) {
    if (!is_protected_text(stored)) return std::nullopt;
    auto raw = unbase64(stored.substr(kPrefix.size()));
    // Exactly 28 bytes is a valid empty text; anything shorter would make the subtraction for n
    // wrap around.
    if (!raw || raw->size() < kNonceSize + kTagSize) return std::nullopt;
    auto path = key_path();
    if (!path) return std::nullopt;
    Key key;
    try {
        if (!read_key(*path, key)) return std::nullopt;
    } catch (const std::runtime_error&) {
        // An unreadable or malformed key file counts like a missing one: the value cannot be
        // opened.
        return std::nullopt;
    }

    const size_t n = raw->size() - kNonceSize - kTagSize;
    unsigned char* body = raw->data() + kNonceSize;
    std::string plain(n, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    // The expected tag must be set before the final call, which does the comparison. Until that
    // succeeds, plain holds unverified bytes.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), raw->data()) != 1 ||
        !add_aad(ctx.get(), false) ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, body, int(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), body + n) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) != 1) {
        // Output that failed the check is wiped and not handed out.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

}  // namespace platform
