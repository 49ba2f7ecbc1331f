#include "cloud/payload.h"

#include <glib.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/constants.h"
#include "core/json.h"
#include "core/user_data.h"

#ifndef ORVANTA_SALT_PREFIX
#define ORVANTA_SALT_PREFIX "Qarvel"
#endif
#ifndef ORVANTA_SALT_SUFFIX
#define ORVANTA_SALT_SUFFIX "Wynd"
#endif
#ifndef ORVANTA_TOKEN_TEXT
#define ORVANTA_TOKEN_TEXT "Brisquelet"
#endif

namespace cloud {
namespace {

std::string md5_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

// Unicode's White_Space property, and the four information separators that the names already
// on the service were stripped of as well.
bool is_white_space(gunichar c) {
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if ((c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F) return true;
    return c == 0x3000;
}

std::string_view trim(std::string_view s) {
    // Invalid UTF-8 is trimmed of nothing; g_utf8 functions need valid input.
    if (!g_utf8_validate_len(s.data(), s.size(), nullptr)) return s;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && is_white_space(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
    while (end > begin) {
        const char* prev = g_utf8_find_prev_char(begin, end);
        if (!prev || !is_white_space(g_utf8_get_char(prev))) break;
        end = prev;
    }
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

// GLib follows the locale for I and İ; Unicode's own mapping does not.
std::string lower_locale_free(std::string_view s) {
    std::string prepared;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            prepared += static_cast<char>(c - 'A' + 'a');
        } else if (s.compare(i, 2, "\xC4\xB0") == 0) {  // U+0130: i and a combining dot above
            prepared += "i\xCC\x87";
            ++i;
        } else {
            prepared += c;
        }
    }
    if (!g_utf8_validate_len(prepared.data(), prepared.size(), nullptr)) return prepared;
    gchar* lower = g_utf8_strdown(prepared.data(), static_cast<gssize>(prepared.size()));
    std::string out(lower);
    g_free(lower);
    return out;
}

core::Value index_of(const core::Value& tasks) {
    core::Dict index;
    if (tasks.is_sequence()) {
        for (const core::Value& task : tasks.items()) {
            const core::Value& uuid = core::slot(task, core::C_UUID);
            // Only a text can name a task to the service; set() keeps the first place.
            if (uuid.is_str()) index.set(uuid.as_str(), core::slot(task, core::C_UPDATED_TIME));
        }
    }
    return core::Value::dict(std::move(index));
}

std::string request(std::string_view token, std::string_view member, const core::Value& inner) {
    return core::json::dump(core::Value::dict(
        core::Dict{{"user_id", core::Value(token)}, {std::string(member), core::Value(core::json::dump(inner))}}));
}

}  // namespace

std::string normalise_account_name(std::string_view typed) { return lower_locale_free(trim(typed)); }

std::string password_digest(std::string_view password) {
    std::string salted = ORVANTA_SALT_PREFIX;
    salted.append(password);
    salted += ORVANTA_SALT_SUFFIX;
    return md5_hex(salted);
}

std::string sync_token(std::string_view user_id, std::string_view digest) {
    std::string text(user_id);
    text += ORVANTA_TOKEN_TEXT;
    text.append(digest);
    return std::string(user_id) + "." + md5_hex(text);
}

std::string zlib_compress(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                             static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

std::string download_request(std::string_view token, const core::Value& tasks) {
    return request(token, "local_task_index_json", index_of(tasks));
}

std::string upload_request(std::string_view token, const core::Value& rows) {
    return request(token, "local_fresher_tasks", rows);
}

core::Value wanted_rows(const core::Value& tasks, const core::Value& wanted) {
    std::vector<std::string_view> ids;
    if (wanted.is_sequence())
        for (const core::Value& w : wanted.items())
            if (w.is_str()) ids.push_back(w.as_str());
    std::sort(ids.begin(), ids.end());
    core::Value rows = core::Value::list();
    if (!tasks.is_sequence()) return rows;
    for (const core::Value& task : tasks.items()) {
        const core::Value& uuid = core::slot(task, core::C_UUID);
        if (uuid.is_str() && std::binary_search(ids.begin(), ids.end(), std::string_view(uuid.as_str())))
            rows.push_back(task);
    }
    return rows;
}

std::optional<DownloadReply> parse_download_reply(std::string_view text) {
    core::Value v;
    try {
        v = core::json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!v.is_list() || v.size() != 3) return std::nullopt;
    const core::Value& ret = v.items()[0];
    const core::Value& rows = v.items()[1];
    const core::Value& wanted = v.items()[2];
    if (!ret.is_str() || !rows.is_list() || !wanted.is_list()) return std::nullopt;
    DownloadReply out{ret.as_str(), core::Value::list(), wanted};
    for (const core::Value& row : rows.items()) {
        if (!row.is_list() || row.size() <= core::C_UUID) return std::nullopt;
        if (!core::is_sample_uuid(row.items()[core::C_UUID])) out.in_box_tasks.push_back(row);
    }
    return out;
}

}  // namespace cloud
