// Lets GoogleTest show a Value in failure messages.
#pragma once

#include <ostream>

#include "core/value.h"

namespace core {
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.debug_string(); }
}  // namespace core
