#include "platform/sound.h"

#include <canberra.h>

#include <wx/utils.h>

namespace platform {

std::unique_ptr<Sound> sound;

namespace {

// Errors that say the file itself is the problem. The other errors (no driver, no device,
// "not found" from a device that is absent) say nothing about the file.
bool file_fault(int code) {
    return code == CA_ERROR_CORRUPT || code == CA_ERROR_NOTSUPPORTED || code == CA_ERROR_ACCESS || code == CA_ERROR_IO;
}

class CanberraSound final : public Sound {
public:
    CanberraSound() {
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "岚禾·时光", CA_PROP_APPLICATION_ID, "orvanta",
                                nullptr);
    }
    ~CanberraSound() override {
        if (context_) ca_context_destroy(context_);
    }
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void play_file(const std::string& path) override {
        // The players read the file's header before they return, so a bad file is known here.
        const int code = context_
                             ? ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_MEDIA_ROLE,
                                               "event", CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr)
                             : CA_ERROR_NODRIVER;
        if (code == CA_SUCCESS) return;
        if (file_fault(code)) throw SoundError(path + ": " + ca_strerror(code));
        wxBell();
    }

    void beep() override {
        for (const char* event : {"alarm-clock-elapsed", "bell"})
            if (context_ && ca_context_play(context_, 0, CA_PROP_EVENT_ID, event, CA_PROP_MEDIA_ROLE, "event",
                                            nullptr) == CA_SUCCESS)
                return;
        wxBell();
    }

private:
    ca_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<Sound> make_sound() { return std::make_unique<CanberraSound>(); }

Sound& sound_player() {
    if (!sound) sound = make_sound();
    return *sound;
}

}  // namespace platform
