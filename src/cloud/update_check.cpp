#include "cloud/update_check.h"

#include <cstdio>
#include <mutex>
#include <optional>

#include "cloud/report_text.h"
#include "cloud/service_request.h"
#include "cloud/sync_exchange.h"
#include "cloud/update_file.h"
#include "core/constants.h"
#include "core/files.h"
#include "core/helpers.h"

namespace cloud {
namespace {

// Every line end the check writes is CR LF; one already there stays as it is.
std::string crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// One pass: a reply of many prefixes must not cost their number times its length.
std::string remove_all(std::string_view text, std::string_view what) {
    std::string out;
    out.reserve(text.size());
    for (size_t from = 0;;) {
        const size_t at = text.find(what, from);
        out.append(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + what.size();
    }
}

UpdateCheck ask_service() {
    UpdateCheck c;
    const std::optional<Reply> reply = post_empty(address(core::C_URL_NEW_VERSION), core::C_LONG_TIMEOUT, kTextReplyBytes);
    if (!reply) {
        c.report = kRequestFailed;
        return c;
    }
    c.report = kRequestSent;
    if (reply->status != 200) return c;
    c.report += kStatusOk;
    const std::string text = reply_text_lossy(reply->body);
    if (text.compare(0, kVersionReplyPrefix.size(), kVersionReplyPrefix) != 0) {
        c.report += "检查下载数据失败\n";
        return c;
    }
    c.report += "检查下载数据成功\n";
    c.succeeded = true;
    // Its first line is shown on the splash and in the settings dialog; a line break stays.
    c.version = cut_text(remove_all(text, kVersionReplyPrefix));
    return c;
}

}  // namespace

std::string update_file_content(const UpdateCheck& check, std::string_view old_content, std::string_view stamp) {
    const std::string block = "\n" + std::string(stamp) + "\n" + check.report;
    if (check.succeeded) return crlf(check.version + block);
    return std::string(old_content) + crlf(block);
}

}  // namespace cloud

void check_update_process() {
    const cloud::UpdateCheck check = cloud::ask_service();
    const auto path = core::data_path("latest_version.txt");
    // The request ran without the lock; only the file is one writer's at a time.
    std::lock_guard lock(cloud::update_file_mutex());
    try {
        std::string old;
        if (!check.succeeded) old = core::read_file(path).value_or(std::string());
        core::write_file_atomic(path, cloud::update_file_content(check, old, core::str_today("t")));
    } catch (const std::exception& e) {  // core::ReadError, core::SaveError: the old file stays whole
        std::fprintf(stderr, "orvanta: latest_version.txt: %s\n", e.what());
    }
}
