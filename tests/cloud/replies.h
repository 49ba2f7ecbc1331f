// Replies of the service's stand-in and rows as the service sends them.
#pragma once

#include <memory>
#include <string>

#include "cloud/payload.h"
#include "fake_service.h"

inline const std::string kTestDigest = cloud::password_digest("secret");
inline const std::string kCloudUuid = "99999999-9999-4999-8999-999999999999";

inline fake::Reply answer(int status, std::string body, std::shared_ptr<fake::Gate> gate = nullptr) {
    fake::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.gate = std::move(gate);
    return r;
}

// 14 slots, as a short row from another installation may come.
inline std::string cloud_row(const std::string& name, const std::string& uuid, int64_t stamp) {
    return R"([")" + name + R"(", "待处理", "9", "9", "0", "", "", "", "", "", "", "", ")" + uuid + R"(", )" +
           std::to_string(stamp) + "]";
}
