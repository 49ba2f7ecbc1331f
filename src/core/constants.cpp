/*
 * Holds the process-wide values and picks the button symbols at start-up; until initialize() runs,
 * the symbols keep their older-system defaults.
 */
#include "core/constants.h"

#include "core/helpers.h"
#include "platform/windows_version.h"

namespace core {

std::string C_SYMBOL_SETUP = "设置";
std::string C_SYMBOL_TOMATO;
std::string C_SYMBOL_CLOCK;

Value thread_shared_dict = Value::dict();
std::mutex share_lock;

const Dict& headers() {
    // Built once, on the first call, which C++ makes thread-safe.
    static const Dict h{{"User-Agent", Value("Kelvarin_" + std::string(C_VERSION))}};
    return h;
}

// 6.1 gives 61 and stays with text; 6.2 gives 62 and 10.0 gives 100, both emoji.
void set_symbols_for_version(int major, int minor) {
    // Older systems have no emoji font: a text label and no symbols.
    if (major * 10 + minor > 61) {
        C_SYMBOL_SETUP = "\u2699";  // no variation selector
        C_SYMBOL_TOMATO = "\U0001F345";
        C_SYMBOL_CLOCK = "\U0001F553";
    } else {
        C_SYMBOL_SETUP = "设置";
        // Clearing undoes an earlier call that chose emoji.
        C_SYMBOL_TOMATO.clear();
        C_SYMBOL_CLOCK.clear();
    }
}

void initialize() {
    platform::WindowsVersion v = platform::windows_version();
    set_symbols_for_version(v.major, v.minor);
    set_working_dir(executable_dir());
}

}  // namespace core
