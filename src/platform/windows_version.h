// The system version that chooses the button symbols. Linux has no such number; the answer is
// fixed to one that selects the emoji symbols, which the colour-emoji font draws.
#pragma once

namespace platform {

struct WindowsVersion {
    int major;
    int minor;
};

WindowsVersion windows_version();

}  // namespace platform
