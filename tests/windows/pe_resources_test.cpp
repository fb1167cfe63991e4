// What the Windows build produced, read from Linux: a 32-bit GUI executable
// importing only system DLLs, with its version resource and icons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "icon_group.h"
#include "pe_image.h"
#include "tools/make_icons/fire_window_icon.h"
#include "tools/make_icons/ico_file.h"
#include "tools/make_icons/program_icon.h"
#include "version_info.h"
#include "windows_build.h"

namespace windows_test {
namespace {

// Reads each built Windows executable as plain bytes and compares its header, imports, version
// strings and icons with what its WindowsProgram entry says. The fixture parses the executable
// before each test body and skips the test when there is none. The icon test follows the group's
// entries to the images by resource id, then compares those images with a freshly encoded .ico.
// The string table test covers the screen saver alone, so it stands outside the fixture and loads
// its own image.
constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtGroupIcon = 14;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kChinesePrc = 0x0804;

std::string Lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Windows ignores case in DLL names, so KERNEL32.dll must match kernel32.dll; both sides are
// lowered.
bool Imports(const PeImage& image, const std::string& dll) {
  return std::any_of(image.ImportedDlls().begin(), image.ImportedDlls().end(),
                     [&](const std::string& name) { return Lower(name) == Lower(dll); });
}

// The images each executable's icon is drawn from.
std::vector<make_icons::IconImage> ExpectedIcon(const WindowsProgram& program) {
  if (program.name == "Fire" || program.name == "Fire.scr") return {make_icons::FireWindowIcon()};
  return make_icons::GenericProgramIcon();
}

class PeResources : public testing::TestWithParam<WindowsProgram> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps gtest from running the test body, so the bodies can use image_ without
    // a null check.
    if (const std::string missing = MissingExecutable(GetParam()); !missing.empty()) GTEST_SKIP() << missing;
    image_ = std::make_unique<PeImage>(PeImage::Read(ExecutablePath(GetParam())));
  }
  // A pointer because PeImage has no default constructor and the bytes are only read in SetUp.
  std::unique_ptr<PeImage> image_;
};

TEST_P(PeResources, IsA32BitIntelGuiExecutable) {
  EXPECT_EQ(image_->OptionalMagic(), 0x010B) << "PE32";
  EXPECT_EQ(image_->Machine(), 0x014C) << "Intel 80386";
  EXPECT_EQ(image_->Subsystem(), 2) << "Windows GUI subsystem";
}

TEST_P(PeResources, ImportsOnlySystemDlls) {
  // Entries must be lower case, since only the imported name is lowered before the search.
  const std::vector<std::string> system{"gdi32.dll", "gdiplus.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"};
  for (const std::string& dll : image_->ImportedDlls()) {
    EXPECT_NE(std::find(system.begin(), system.end(), Lower(dll)), system.end()) << dll << " is not a system DLL";
  }
  for (const std::string& dll : GetParam().mustImport) EXPECT_TRUE(Imports(*image_, dll)) << dll;
  for (const std::string& dll : GetParam().mustNotImport) EXPECT_FALSE(Imports(*image_, dll)) << dll;
}

TEST_P(PeResources, VersionResourceIsVersion1InChinesePrcUnicode) {
  const PeResource* resource = image_->Find(kRtVersion, 1);
  ASSERT_NE(resource, nullptr) << "no version resource";
  const VersionInfo info = ParseVersionInfo(resource->data);
  EXPECT_EQ(info.fileVersion, "1.0.0.0");
  EXPECT_EQ(info.productVersion, "1.0.0.0");
  // Exactly one block is required first, so that begin() in the next message and at() further down
  // have an element to reach.
  ASSERT_EQ(info.strings.size(), 1u);
  // The block's name is two hex numbers run together: language 0804 and code page 04B0 (1200,
  // Unicode), the same pair the translation list must hold.
  ASSERT_EQ(info.strings.count("080404B0"), 1u) << "string block " << info.strings.begin()->first;
  std::map<std::string, std::string> expected{
      {"FileVersion", "1.00"},
      {"ProductVersion", "1.00"},
      {"InternalName", GetParam().internalName},
      {"OriginalFilename", GetParam().originalFilename},
  };
  if (!GetParam().description.empty()) expected["FileDescription"] = GetParam().description;
  // insert keeps keys already present, so otherStrings can add strings but not replace those set
  // above.
  expected.insert(GetParam().otherStrings.begin(), GetParam().otherStrings.end());
  // Whole maps are compared, so an unexpected extra string fails as well as a missing or different
  // one.
  EXPECT_EQ(info.strings.at("080404B0"), expected);
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> translation{{0x0804, 0x04B0}};
  EXPECT_EQ(info.translations, translation);
}

TEST_P(PeResources, EveryResourceIsTaggedChinesePrc) {
  // With no resources at all the loop below would check nothing and pass.
  ASSERT_FALSE(image_->Resources().empty());
  for (const PeResource& resource : image_->Resources()) {
    EXPECT_EQ(resource.language, kChinesePrc) << "resource type " << resource.type << " id " << resource.id;
  }
}

TEST_P(PeResources, IconGroupOneHoldsTheProgramsIconImages) {
  ASSERT_EQ(image_->ResourcesOfType(kRtGroupIcon).size(), 1u) << "exactly one icon group";
  const PeResource* group = image_->Find(kRtGroupIcon, 1);
  ASSERT_NE(group, nullptr) << "the icon group is resource 1";
  const std::vector<IconGroupEntry> entries = ParseIconGroup(group->data);
  const std::vector<make_icons::IconImage> expected = ExpectedIcon(GetParam());
  const std::vector<IconSize>& sizes = GetParam().icon;
  // These two asserts make one index valid in entries, sizes and expected alike.
  ASSERT_EQ(entries.size(), sizes.size());
  ASSERT_EQ(expected.size(), sizes.size());
  // Catches images that no group entry lists.
  EXPECT_EQ(image_->ResourcesOfType(kRtIcon).size(), expected.size());

  // The committed .ico holds the images in the same order; the executable
  // must carry exactly those bytes.
  const std::vector<std::uint8_t> ico = make_icons::EncodeIco(expected);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    EXPECT_EQ(entries[i].width, sizes[i].width);
    EXPECT_EQ(entries[i].height, sizes[i].height);
    EXPECT_EQ(entries[i].bitCount, sizes[i].bitCount);
    // The count is given only below 8 bits per pixel: 4 bits give 1 << 4 = 16, while 8, 24 or 32
    // bits give 0.
    EXPECT_EQ(entries[i].colourCount, sizes[i].bitCount < 8 ? 1 << sizes[i].bitCount : 0);
    const PeResource* icon = image_->Find(kRtIcon, entries[i].iconId);
    ASSERT_NE(icon, nullptr);
    const IconBitmapHeader header = ParseIconBitmapHeader(icon->data);
    EXPECT_EQ(header.width, sizes[i].width);
    EXPECT_EQ(header.height, sizes[i].height);
    EXPECT_EQ(header.bitCount, sizes[i].bitCount);
    // An .ico starts with a 6-byte header and then 16-byte entries, with the image's size at byte
    // 8 of an entry and its offset at byte 12. For image 1 these are read at 30 and 34.
    const std::uint32_t size = ReadU32(ico, 6 + 16 * i + 8);
    const std::uint32_t offset = ReadU32(ico, 6 + 16 * i + 12);
    // Must stop the test on a mismatch: std::equal below takes its length from the resource alone
    // and would otherwise compare the wrong span of the .ico.
    ASSERT_EQ(icon->data.size(), size);
    EXPECT_TRUE(std::equal(icon->data.begin(), icon->data.end(), ico.begin() + offset)) << "image bytes differ";
  }
}

// The name that the screen-saver list shows: string 1 of the string table
// (the first block, resource 1, holds strings 0 ... 15, each a length and
// that many UTF-16 units), the same as the version's FileDescription.
TEST(ScreenSaverResources, StringOneIsTheNameTheListShows) {
  const WindowsProgram& saver = ScreenSaver();
  if (const std::string missing = MissingExecutable(saver); !missing.empty()) GTEST_SKIP() << missing;
  const PeImage image = PeImage::Read(ExecutablePath(saver));
  constexpr std::uint32_t kRtString = 6;
  const PeResource* block = image.Find(kRtString, 1);
  ASSERT_NE(block, nullptr) << "no string table block 1";
  std::vector<std::string> strings;
  std::size_t at = 0;
  // An empty string still takes its two length bytes, so unused slots keep the numbering. A block
  // that ends early leaves fewer than 16 strings and fails the assert after the loop.
  for (int i = 0; i < 16 && at + 2 <= block->data.size(); ++i) {
    const std::size_t length = ReadU16(block->data, at);
    at += 2;
    std::string text;
    for (std::size_t j = 0; j < length && at + 2 <= block->data.size(); ++j, at += 2) {
      // Takes the low byte of each little-endian unit: 46 00 becomes 'F'.
      text.push_back(static_cast<char>(block->data[at]));  // ASCII names
    }
    strings.push_back(text);
  }
  ASSERT_EQ(strings.size(), 16u);
  EXPECT_EQ(strings[1], saver.description);
  EXPECT_EQ(strings[0], "");
}

// gtest allows only letters, digits and underscores in these names, so one like Fire.scr cannot be
// used as it stands.
INSTANTIATE_TEST_SUITE_P(WindowsBuild, PeResources, testing::ValuesIn(WindowsPrograms()),
                         [](const testing::TestParamInfo<WindowsProgram>& named) { return ProgramName(named.param); });

}  // namespace
}  // namespace windows_test
