// The desktop's player: a file that is no sound is reported at once; a good file, or the alarm
// event, never fails, whether or not the machine has a sound device.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../scratch_dir.h"

namespace {

namespace fs = std::filesystem;

void put_le(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A tenth of a second of 16-bit mono silence.
std::string small_wav() {
    const uint32_t rate = 8000, data = rate / 10 * 2;
    std::string w = "RIFF";
    put_le(w, 36 + data, 4);
    w += "WAVEfmt ";
    put_le(w, 16, 4);
    put_le(w, 1, 2);  // PCM
    put_le(w, 1, 2);  // mono
    put_le(w, rate, 4);
    put_le(w, rate * 2, 4);
    put_le(w, 2, 2);
    put_le(w, 16, 2);
    w += "data";
    put_le(w, data, 4);
    w.append(data, '\0');
    return w;
}

class DesktopSound : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    ScratchDir scratch{"orvanta-sound"};
    fs::path dir = scratch.path();
    std::unique_ptr<platform::Sound> player = platform::make_sound();
};

TEST_F(DesktopSound, AFileThatIsNoSoundIsReportedAtOnce) {
    EXPECT_THROW(player->play_file(file("text.wav", "this is no sound at all")), platform::SoundError);
    EXPECT_THROW(player->play_file(file("cut.wav", small_wav().substr(0, 20))), platform::SoundError);
}

TEST_F(DesktopSound, AGoodFileAndTheAlarmNeverFail) {
    EXPECT_NO_THROW(player->play_file(file("ok.wav", small_wav())));
    EXPECT_NO_THROW(player->beep());
}

}  // namespace
