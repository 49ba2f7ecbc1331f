// What travels to the web service: the account name as sent, the password digest, the sync
// token, the two sync request bodies and the download reply's shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace cloud {

// Trimmed of Unicode white space at both ends, then lower-cased by Unicode's rules (whatever the
// locale: a Turkish one would otherwise turn "I" into a dotless i).
std::string normalise_account_name(std::string_view typed);

// MD5, as 32 lower-case hexadecimal digits, of the salted password exactly as typed.
std::string password_digest(std::string_view password);

// The account name, ".", and the MD5 of the name and the digest around the token text.
std::string sync_token(std::string_view user_id, std::string_view digest);

// A zlib stream (header and Adler-32 trailer) at the library's default level. Throws
// std::runtime_error when zlib fails.
std::string zlib_compress(std::string_view bytes);

// The JSON texts of the two sync requests, pure ASCII.
// {"user_id": token, "local_task_index_json": "<JSON of C_UUID -> C_UPDATED_TIME>"}
std::string download_request(std::string_view token, const core::Value& tasks);
// {"user_id": token, "local_fresher_tasks": "<JSON of the rows>"}
std::string upload_request(std::string_view token, const core::Value& rows);

// The rows of tasks whose C_UUID is a text among `wanted`, in list order.
core::Value wanted_rows(const core::Value& tasks, const core::Value& wanted);

struct DownloadReply {
    std::string return_text;
    core::Value in_box_tasks;   // list of rows, the sample rows removed
    core::Value out_box_tasks;  // list
};
// nullopt when the text is not a JSON array of a text, an array of rows that each hold a
// C_UUID slot, and an array.
std::optional<DownloadReply> parse_download_reply(std::string_view text);

}  // namespace cloud
