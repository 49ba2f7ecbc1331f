#include "platform/sound.h"

#include <canberra.h>
#include <dlfcn.h>

#include <mutex>

#include <wx/utils.h>

namespace platform {

std::unique_ptr<Sound> sound;

namespace {

// libcanberra and the codecs it brings are opened when the first sound plays, not at every start
// of the program: most runs play none for a long while. Kept local, so its symbols never join
// the lookups of the toolkit's libraries.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) change_props = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_strerror) error_text = nullptr;
    bool ok() const { return create && destroy && change_props && play && error_text; }
};

// Null when the library or one of its functions is missing: the display's bell stands in.
const Canberra* canberra() {
    static Canberra lib;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        Canberra found;
        found.create = reinterpret_cast<decltype(&ca_context_create)>(dlsym(handle, "ca_context_create"));
        found.destroy = reinterpret_cast<decltype(&ca_context_destroy)>(dlsym(handle, "ca_context_destroy"));
        found.change_props =
            reinterpret_cast<decltype(&ca_context_change_props)>(dlsym(handle, "ca_context_change_props"));
        found.play = reinterpret_cast<decltype(&ca_context_play)>(dlsym(handle, "ca_context_play"));
        found.error_text = reinterpret_cast<decltype(&ca_strerror)>(dlsym(handle, "ca_strerror"));
        if (found.ok()) lib = found;
        // The library stays loaded: contexts may outlive any one player.
    });
    return lib.ok() ? &lib : nullptr;
}

// Errors that say the file itself is the problem. The other errors (no driver, no device,
// "not found" from a device that is absent) say nothing about the file.
bool file_fault(int code) {
    return code == CA_ERROR_CORRUPT || code == CA_ERROR_NOTSUPPORTED || code == CA_ERROR_ACCESS || code == CA_ERROR_IO;
}

class CanberraSound final : public Sound {
public:
    CanberraSound() : ca_(canberra()) {
        if (!ca_ || ca_->create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return;
        }
        ca_->change_props(context_, CA_PROP_APPLICATION_NAME, "岚禾·时光", CA_PROP_APPLICATION_ID, "orvanta",
                                nullptr);
    }
    ~CanberraSound() override {
        if (context_) ca_->destroy(context_);
    }
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void play_file(const std::string& path) override {
        // The players read the file's header before they return, so a bad file is known here.
        const int code = context_
                             ? ca_->play(context_, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_MEDIA_ROLE,
                                               "event", CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr)
                             : CA_ERROR_NODRIVER;
        if (code == CA_SUCCESS) return;
        if (file_fault(code)) throw SoundError(path + ": " + ca_->error_text(code));
        wxBell();
    }

    void beep() override {
        for (const char* event : {"alarm-clock-elapsed", "bell"})
            if (context_ && ca_->play(context_, 0, CA_PROP_EVENT_ID, event, CA_PROP_MEDIA_ROLE, "event",
                                            nullptr) == CA_SUCCESS)
                return;
        wxBell();
    }

private:
    const Canberra* ca_;
    ca_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<Sound> make_sound() { return std::make_unique<CanberraSound>(); }

Sound& sound_player() {
    if (!sound) sound = make_sound();
    return *sound;
}

}  // namespace platform
