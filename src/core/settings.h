// The settings map's keys and their defaults.
#pragma once

#include "core/value.h"

namespace core {

// Adds every known key that the map lacks, with its default, after the keys already there and in
// the order of the known keys. Present keys keep their value and place whatever the value is, and
// unknown keys stay: the map is a user's file and is not validated.
void apply_settings_defaults(Dict& settings);

}  // namespace core
