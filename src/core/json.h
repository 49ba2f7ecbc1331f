// JSON text reading and writing for Values.
//
// parse() accepts any RFC 8259 text: a number without fraction or exponent becomes an int
// (of any size, kept exact), any other number a float; objects become maps in text order.
// dump() writes the form of Python's json.dumps with default arguments: ", " and ": "
// separators, ASCII only (\uXXXX escapes, surrogate pairs above U+FFFF), floats by the repr rule.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace core::json {

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Limits {
    size_t max_depth = 256;
    // Also take the constants NaN, Infinity and -Infinity as floats, as Python's reader does (its
    // writer puts them into record.json for a non-finite float).
    bool non_finite_constants = false;
};

Value parse(std::string_view text, const Limits& limits = {});
// The same value as parse(), for a large text that holds an array of arrays (record.json): the
// text is cut between two of its elements into pieces parsed on several threads, each checked
// to be whole, so a cut in the wrong place (inside a text, or deeper down) only costs a parse of
// the whole text as parse() does it. Whatever parse() rejects, this rejects with its message.
// piece_bytes: the size of a piece (0 for the usual 2 MiB); texts under two pieces are parsed
// whole.
Value parse_array(std::string_view text, const Limits& limits = {}, size_t piece_bytes = 0);
// Non-finite floats are written as null (no strict reader takes NaN or Infinity back). Throws
// std::invalid_argument for a value nested more than 1000 deep, which includes a circular one.
std::string dump(const Value& v);
// dump(v) in pieces whose concatenation is dump(v): a long list's elements are written on
// several threads. The caller's thread waits, so nothing may change v meanwhile, as for dump.
std::vector<std::string> dump_pieces(const Value& v);
// One float in the JSON/repr form: 1500.0, 0.0001, 1e+16, 1.5e-05; null when not finite.
std::string format_float(double d);

}  // namespace core::json
