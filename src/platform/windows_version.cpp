/*
 * Answers every version query with a constant 10.0; nothing is detected.
 */
#include "platform/windows_version.h"

namespace platform {

WindowsVersion windows_version() { return {10, 0}; }

}  // namespace platform
