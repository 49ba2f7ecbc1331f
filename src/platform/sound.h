// The alarm: a sound file played in the background, or the desktop's own alarm sound.
//
// Linux has no system beep worth the name; the desktop's sound theme has an alarm event, which
// libcanberra plays like a file. Without a sound device the display's bell is all there is.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

// The file exists but is no sound the player can read (or cannot be read at all).
struct SoundError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Sound {
public:
    virtual ~Sound() = default;
    // Starts the file and returns at once. Throws SoundError when the file cannot be played; a
    // missing sound device is no fault of the file and gives the display's bell instead.
    virtual void play_file(const std::string& path) = 0;
    // The desktop's "alarm-clock-elapsed" sound, else its "bell", else the display's bell.
    virtual void beep() = 0;
};

std::unique_ptr<Sound> make_sound();

// The process-wide player; tests put a recording fake here before the first use.
extern std::unique_ptr<Sound> sound;
// `sound`, made by make_sound() when still empty.
Sound& sound_player();

}  // namespace platform
