#include "cloud/sync_exchange.h"

#include <exception>
#include <optional>

#include "cloud/payload.h"
#include "cloud/report_text.h"
#include "cloud/service_request.h"
#include "core/constants.h"

namespace cloud {
namespace {

constexpr const char* kPart = "post_content";

// Any failure before a reply (building, compressing, sending) counts as a request without one.
template <class Build>
std::optional<Reply> send_json(const std::string& page, Build build_json, int timeout, size_t max_reply) {
    try {
        return post_file_part(address(page), kPart, zlib_compress(build_json()), timeout, max_reply);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

bool contains(std::string_view report, std::string_view line) { return report.find(line) != std::string_view::npos; }

std::optional<std::string> answered_text(const std::optional<Reply>& reply, std::string& report) {
    if (!reply) {
        report += kRequestFailed;
        return std::nullopt;
    }
    report += kRequestSent;
    if (reply->status != 200) {
        report += kStatusBad;
        return std::nullopt;
    }
    report += kStatusOk;
    std::optional<std::string> text = reply_text(reply->body);
    if (!text) report += kParseFailed;
    return text;
}

Download download_exchange(const std::string& token, const core::Value& tasks, int timeout, std::string& report) {
    Download out;
    const std::optional<Reply> reply =
        send_json(core::C_URL_R_TASKS, [&] { return download_request(token, tasks); }, timeout, kTaskReplyBytes);
    const std::optional<std::string> text = answered_text(reply, report);
    if (!text) return out;
    const std::optional<DownloadReply> parsed = parse_download_reply(*text);
    if (!parsed) {
        report += kParseFailed;
        return out;
    }
    out.return_text = parsed->return_text;
    out.in_box_tasks = parsed->in_box_tasks;
    out.out_box_tasks = parsed->out_box_tasks;
    if (out.return_text != "Succeed.") {
        report += std::string(kFailedPrefix) + report_excerpt(out.return_text) + "\n";
        return out;
    }
    report += kAccepted;
    report += "已下载" + std::to_string(out.in_box_tasks.size()) + "条云端任务\n";
    return out;
}

bool upload_exchange(const std::string& token, const core::Value& tasks, const core::Value& out_box_tasks,
                     int timeout, std::string& report) {
    const size_t asked = out_box_tasks.is_sequence() ? out_box_tasks.size() : 0;
    report += "\n" + std::to_string(asked) + "条本地任务需上传\n";
    if (asked == 0) return false;
    const std::optional<Reply> reply = send_json(
        core::C_URL_W_TASKS, [&] { return upload_request(token, wanted_rows(tasks, out_box_tasks)); }, timeout,
        kTextReplyBytes);
    if (!reply) {
        report += kUploadFailed;
        return false;
    }
    report += kUploadAnswered;
    if (reply->status != 200) {
        report += kUploadRefused;
        return false;
    }
    const std::string text = reply_text_lossy(reply->body);
    if (text == "Succeed.") {
        report += kUploadTaken;
        return true;
    }
    report += std::string(kFailedPrefix) + report_excerpt(text) + "\n";
    return false;
}

}  // namespace cloud
