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
// Non-finite floats are written as null (no strict reader takes NaN or Infinity back). Throws
// std::invalid_argument for a value nested more than 1000 deep, which includes a circular one.
std::string dump(const Value& v);
// One float in the JSON/repr form: 1500.0, 0.0001, 1e+16, 1.5e-05; null when not finite.
std::string format_float(double d);

}  // namespace core::json
