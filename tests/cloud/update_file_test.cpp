#include "cloud/update_file.h"

#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/helpers.h"
#include "core/scratch.h"

namespace {

const std::string kNone(cloud::kNoCheckText);
const std::string kNewest(cloud::kUpToDateText);
std::string newer(const std::string& v) { return std::string(cloud::kNewVersionPrefix) + v; }

struct Case {
    const char* name;
    std::string content;
    std::string expected;
};

class UpdateFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(UpdateFileTest, FirstLineAgainstRunningVersion) {
    ScratchDir dir;
    write_bytes(dir / "latest_version.txt", GetParam().content);
    EXPECT_EQ(cloud::update_text_from_file(dir / "latest_version.txt", "1.8.10.0825"), GetParam().expected);
}

// As the check writes it: version, CR LF, time stamp, then the step report.
std::string written(const std::string& version) {
    return version + "\r\n2024,08,28,10,00,05\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据成功\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Versions, UpdateFileTest,
    ::testing::Values(
        Case{"NewerPatch", written("1.8.11.0901"), newer("1.8.11.0901")},
        Case{"NewerBuildDay", written("1.8.10.0826"), newer("1.8.10.0826")},
        Case{"Equal", written("1.8.10.0825"), kNewest},
        Case{"EqualWithoutLeadingZero", written("1.8.10.825"), kNewest},
        Case{"OlderMinor", written("1.8.9.0901"), kNewest},
        Case{"NewerMinorTwoDigits", written("1.10.0.0101"), newer("1.10.0.0101")},
        // The third part is longer than its width: its code compares lower at the twelfth place.
        Case{"OverlongPartIsNotANumber", written("1.8.100.0001"), kNewest},
        Case{"ThreeParts", written("1.8.11"), kNone},
        Case{"FiveParts", written("1.8.11.0901.1"), kNone},
        Case{"EmptyFile", "", kNone},
        // A first check that failed leaves an empty first line above its log.
        Case{"FailedFirstCheck", "\r\n2024,08,28,10,00,05\r\n向服务器发起通讯失败\r\n", kNone},
        Case{"LineFeedOnly", "1.8.11.0901\n", newer("1.8.11.0901")},
        Case{"LoneCarriageReturn", "1.8.11.0901\r2024", newer("1.8.11.0901")},
        Case{"NoLineEnd", "1.8.11.0901", newer("1.8.11.0901")},
        // Only the first line is read: broken bytes further down do not matter.
        Case{"LaterLinesNotDecoded", "1.8.11.0901\r\n\xff\xfe\r\n", newer("1.8.11.0901")},
        // Four parts that are not numbers still compare as text.
        Case{"EmptyParts", "...", kNewest},
        // Files that cannot be decoded count as no check (the start must go on).
        Case{"InvalidUtf8", "1.8.\xff.0901\r\n", kNone},
        Case{"OverlongUtf8", "1.8.\xc0\xae.0901\r\n", kNone},
        Case{"TruncatedUtf8", "1.8.11.09\xe6\x96", kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateFile, MissingFileMeansNoCheck) {
    ScratchDir dir;
    EXPECT_EQ(cloud::update_text_from_file(dir / "latest_version.txt", "1.8.10.0825"), kNone);
}

TEST(UpdateFile, FolderInPlaceOfTheFileMeansNoCheck) {
    ScratchDir dir;
    fs::create_directory(dir / "latest_version.txt");
    EXPECT_EQ(cloud::update_text_from_file(dir / "latest_version.txt", "1.8.10.0825"), kNone);
}

TEST(UpdateFile, ReadsTheWorkingFolderAgainstTheProgramVersion) {
    ScratchDir dir;
    fs::path old_dir = core::get_working_dir();
    core::set_working_dir(dir.path());
    EXPECT_EQ(cloud::get_update_from_file(), kNone);
    write_bytes(dir / "latest_version.txt", written("99.0.0.0001"));
    EXPECT_EQ(cloud::get_update_from_file(), newer("99.0.0.0001"));
    write_bytes(dir / "latest_version.txt", written(std::string(core::C_VERSION)));
    EXPECT_EQ(cloud::get_update_from_file(), kNewest);
    core::set_working_dir(old_dir);
}

TEST(VersionCode, PadsByCharactersNotBytes) {
    EXPECT_EQ(cloud::version_code("1.8.10.0825"), "01081000000825");
    EXPECT_EQ(cloud::version_code("1.8.100.0001"), "010810000000001");
    // "版" is three bytes but one character: it gets one "0" in front like a digit would.
    EXPECT_EQ(cloud::version_code("版.8.10.0825"), "0版081000000825");
    EXPECT_EQ(cloud::version_code("1.8.10"), "");
}

}  // namespace
