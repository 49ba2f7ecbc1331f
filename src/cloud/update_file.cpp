#include "cloud/update_file.h"

#include <array>
#include <optional>
#include <vector>

#include "core/constants.h"
#include "core/files.h"
#include "core/helpers.h"

namespace cloud {

namespace {

// Code points in a UTF-8 text, or npos when the bytes are not valid UTF-8.
size_t utf8_length(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return std::string_view::npos;
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return std::string_view::npos;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::string_view::npos;
        i += len;
    }
    return count;
}

std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t dot = s.find('.');
        parts.push_back(s.substr(0, dot));
        if (dot == std::string_view::npos) return parts;
        s.remove_prefix(dot + 1);
    }
}

}  // namespace

std::string version_code(std::string_view version) {
    static constexpr std::array<size_t, 4> kWidths = {2, 2, 2, 8};
    std::vector<std::string_view> parts = split_dots(version);
    if (parts.size() != kWidths.size()) return {};
    std::string code;
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t chars = utf8_length(parts[i]);
        if (chars == std::string_view::npos) chars = parts[i].size();
        if (chars < kWidths[i]) code.append(kWidths[i] - chars, '0');
        code.append(parts[i]);
    }
    return code;
}

std::string update_text_from_file(const std::filesystem::path& file, std::string_view running_version) {
    std::optional<std::string> content;
    try {
        content = core::read_file(file);
    } catch (const core::ReadError&) {
        return std::string(kNoCheckText);
    }
    if (!content) return std::string(kNoCheckText);

    // LF, CR LF and a lone CR all end a line.
    std::string_view line(*content);
    line = line.substr(0, line.find_first_of("\r\n"));
    if (utf8_length(line) == std::string_view::npos) return std::string(kNoCheckText);

    std::string code = version_code(line);
    if (code.empty()) return std::string(kNoCheckText);  // not four parts
    // Plain byte order of UTF-8 is code-point order.
    if (code > version_code(running_version)) return std::string(kNewVersionPrefix) + std::string(line);
    return std::string(kUpToDateText);
}

std::mutex& update_file_mutex() {
    static std::mutex m;
    return m;
}

std::string get_update_from_file() {
    std::lock_guard lock(update_file_mutex());
    return update_text_from_file(core::data_path("latest_version.txt"), core::C_VERSION);
}

void clear_update_file() {
    std::lock_guard lock(update_file_mutex());
    core::write_file_atomic(core::data_path("latest_version.txt"), "");
}

}  // namespace cloud
