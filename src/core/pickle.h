// Reader and writer of the pickle serialisation format for the kinds a Value holds.
// The writer produces protocol 5 byte for byte as the reference C pickler does (memo, batches,
// framing); the reader accepts the value-building opcodes of protocols 0 to 5 and nothing else.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/value.h"

namespace core::pickle {

// The bytes are not a pickle this program can read (foreign opcode, truncated, malformed,
// over a limit). The message says which, for the log; the user sees a fixed text.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Limits {
    size_t max_values = 8'000'000;  // values created or pushed, memo fetches included
    size_t max_depth = 100;         // container nesting of the decoded value
    // A list of flat rows (tasks.t) of at least this many bytes is built on several threads, in
    // pieces of at least rows_per_piece rows; the value is the same either way.
    size_t parallel_from = size_t(1) << 20;
    size_t rows_per_piece = 256;
};

Value decode(std::string_view bytes, const Limits& limits = {});
// Throws std::invalid_argument for a value nested more than 10,000 containers deep (which only a
// tuple that contains itself, directly or through other tuples, reaches by itself).
std::string encode(const Value& v);

}  // namespace core::pickle
