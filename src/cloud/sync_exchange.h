// The two exchanges of one synchronisation and the lines they add to its step report.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cloud/service_request.h"
#include "core/value.h"

namespace cloud {

// Lines of the step report. Callers decide by looking for kAccepted and kUploadAnswered.
inline constexpr std::string_view kRequestSent = "向服务器发起通讯成功\n";
inline constexpr std::string_view kRequestFailed = "向服务器发起通讯失败\n";
inline constexpr std::string_view kStatusOk = "接收回应数据成功\n";
inline constexpr std::string_view kStatusBad = "接收回应数据失败\n";
inline constexpr std::string_view kParseFailed = "解析回应数据失败\n";
inline constexpr std::string_view kFailedPrefix = "失败：";
inline constexpr std::string_view kAccepted = "登录成功，解析回应数据成功\n";
inline constexpr std::string_view kUploadAnswered = "上传云端数据成功\n";
inline constexpr std::string_view kUploadFailed = "上传云端数据失败\n";
inline constexpr std::string_view kUploadTaken = "云端接收成功";
inline constexpr std::string_view kUploadRefused = "云端接收失败";
// The service's answer to a token it does not accept.
inline constexpr std::string_view kLoginFailed = "Login failed.";

struct Download {
    std::string return_text;
    core::Value in_box_tasks = core::Value::list();
    core::Value out_box_tasks = core::Value::list();
};

// Sends the identity and change time of every task to the download page. Accepted exactly when
// the report then holds kAccepted.
Download download_exchange(const std::string& token, const core::Value& tasks, int timeout, std::string& report);

// Sends the rows that the service asked for (out_box_tasks) to the upload page; nothing when it
// asked for none. True only when the service answered status 200 and "Succeed.".
bool upload_exchange(const std::string& token, const core::Value& tasks, const core::Value& out_box_tasks,
                     int timeout, std::string& report);

bool contains(std::string_view report, std::string_view line);

// The first lines of an exchange's report, as far as the reply goes: its text once the service
// answered status 200 in UTF-8, or nullopt with the line that says where it stopped.
std::optional<std::string> answered_text(const std::optional<Reply>& reply, std::string& report);

}  // namespace cloud
