// A player that only records what it is asked, for tests of the callers.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace platform {

class RecordingSound final : public Sound {
public:
    struct Call {
        enum Kind { File, Beep } kind;
        std::string path;
        friend bool operator==(const Call&, const Call&) = default;
    };

    void play_file(const std::string& path) override {
        calls.push_back({Call::File, path});
        if (unplayable.count(path)) throw SoundError("cannot play " + path);
    }
    void beep() override { calls.push_back({Call::Beep, {}}); }

    std::vector<Call> calls;
    std::set<std::string> unplayable;  // play_file throws for these
};

}  // namespace platform
