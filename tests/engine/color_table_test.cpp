/*
 * Checks how the 256-entry flame table is built and how a colour value, with red in its lowest
 * byte, is re-encoded for the two kinds of pixel. CreateColorTable passes FlameColourValue(index)
 * through an encoder and stores the result, so the tests run it with Argb, DibColour and a
 * recording encoder. Spot values fix the ramps, a neighbour check covers the entries between them,
 * and the last tests call the encoders directly.
 */
#include "engine/color_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "emberlux/GDIPlusAPI.h"
#include "fire/dib_colour.h"

namespace {

// Fixes alpha at 255 (opaque), giving the one-argument form that CreateColorTable calls.
std::int32_t Argb(std::int32_t colour) { return GDIPlusAPI::RgbToArgb(colour, 255); }

struct Rgb {
  int red;
  int green;
  int blue;
};

// Entries first ... last all hold `colour`.
struct EntryCase {
  int first;
  Rgb colour;
  // Defaults to `first`, which is initialised earlier, so a case without a third value covers a
  // single entry.
  int last = first;
};

// GoogleTest finds this by argument-dependent lookup and prints the index range for a failing case
// instead of raw bytes.
void PrintTo(const EntryCase& entries, std::ostream* out) {
  *out << "entries " << entries.first << " ... " << entries.last;
}

class FlameEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(FlameEntry, HasItsRampColourInBothEncodings) {
  const auto [first, rgb, last] = GetParam();
  engine::ColorTable argb{};
  engine::ColorTable dib{};
  engine::CreateColorTable(argb, Argb);
  engine::CreateColorTable(dib, DibColour);
  // Both encodings share the low 24 bits and differ in the top byte. Entry 15, {40, 0, 40}, gives
  // 0x00280028 in the DIB table and 0xFF280028 in the ARGB one.
  const auto expectedDib = static_cast<std::uint32_t>(rgb.red << 16 | rgb.green << 8 | rgb.blue);
  for (int index = first; index <= last; ++index) {
    const auto i = static_cast<std::size_t>(index);
    EXPECT_EQ(static_cast<std::uint32_t>(dib[i]), expectedDib) << "index " << index;
    EXPECT_EQ(static_cast<std::uint32_t>(argb[i]), 0xFF000000u | expectedDib) << "index " << index;
  }
}

// The cases sit at the ends of the ramps, where an off-by-one would show. Steps are 8 until 255
// cuts one short: red is 8 * 31 = 248 at entry 41 and 255 at 42, where green takes over.
INSTANTIATE_TEST_SUITE_P(
    Ramps, FlameEntry,
    testing::Values(EntryCase{0, {0, 0, 0}}, EntryCase{1, {0, 0, 8}}, EntryCase{10, {0, 0, 80}},
                    EntryCase{11, {8, 0, 72}}, EntryCase{15, {40, 0, 40}}, EntryCase{20, {80, 0, 0}},
                    EntryCase{21, {88, 0, 0}}, EntryCase{41, {248, 0, 0}}, EntryCase{42, {255, 0, 0}},
                    EntryCase{43, {255, 8, 0}}, EntryCase{73, {255, 248, 0}}, EntryCase{74, {255, 255, 0}},
                    EntryCase{75, {255, 255, 8}}, EntryCase{105, {255, 255, 248}},
                    EntryCase{106, {255, 255, 255}, 255}));  // white from 106 up

TEST(FlameTable, PureRedLaysOutBytesPerEncoding) {
  engine::ColorTable argb{};
  engine::ColorTable dib{};
  engine::CreateColorTable(argb, Argb);
  engine::CreateColorTable(dib, DibColour);
  unsigned char bytes[4];
  // The byte order expected here is that of a little-endian machine: 0xFFFF0000 is stored as 0, 0,
  // 255, 255.
  std::memcpy(bytes, &argb[42], 4);  // memory order blue, green, red, alpha
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 255);
  EXPECT_EQ(bytes[3], 255);
  std::memcpy(bytes, &dib[42], 4);  // blue, green, red, 0
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 255);
  EXPECT_EQ(bytes[3], 0);
}

// The ramps join without jumps: each component moves by at most 8 between
// neighbouring entries (7 where a ramp reaches 255).
TEST(FlameTable, RampsAreContinuous) {
  for (int i = 1; i < 256; ++i) {
    const std::int32_t a = engine::FlameColourValue(i - 1);
    const std::int32_t b = engine::FlameColourValue(i);
    // The unencoded value must leave its top byte clear; alpha is the encoder's business.
    EXPECT_EQ(b >> 24, 0) << i;
    for (int shift = 0; shift < 24; shift += 8) {
      const int step = ((b >> shift) & 255) - ((a >> shift) & 255);
      EXPECT_LE(std::abs(step), 8) << "index " << i << " byte " << shift / 8;
    }
  }
}

// Shared between the encoder and the test, which must clear it first or calls from an earlier run
// would be counted.
std::vector<std::int32_t> encoderCalls;
std::int32_t RecordingEncoder(std::int32_t colour) {
  encoderCalls.push_back(colour);
  return ~colour;
}

TEST(FlameTable, EncoderSeesEveryColourValueOnceInIndexOrder) {
  encoderCalls.clear();
  engine::ColorTable table{};
  engine::CreateColorTable(table, RecordingEncoder);
  ASSERT_EQ(encoderCalls.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(encoderCalls[static_cast<std::size_t>(i)], engine::FlameColourValue(i));
    // The complement differs from its input in every bit, so a table that stored the unencoded
    // colour would fail here.
    EXPECT_EQ(table[static_cast<std::size_t>(i)], ~engine::FlameColourValue(i));
  }
}

struct PackCase {
  std::int32_t alpha, red, green, blue;
  std::uint32_t expected;
};

class PackArgbTest : public testing::TestWithParam<PackCase> {};

// Larger and negative arguments must not spill into neighbouring bytes: 0x112 contributes 0x12,
// and -1 contributes 0xFF.
TEST_P(PackArgbTest, UsesTheLowByteOfEachArgument) {
  const auto c = GetParam();
  EXPECT_EQ(static_cast<std::uint32_t>(GDIPlusAPI::PackArgb(c.alpha, c.red, c.green, c.blue)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackArgbTest,
                         testing::Values(PackCase{255, 18, 52, 86, 0xFF123456u}, PackCase{0, 0, 0, 0, 0u},
                                         PackCase{0x1FF, 0x112, 0x234, 0x356, 0xFF123456u},
                                         PackCase{-1, -1, -1, -1, 0xFFFFFFFFu}, PackCase{128, 0, 0, 1, 0x80000001u}));

TEST(RgbToArgb, SplitsTheColourValueAndIgnoresItsTopByte) {
  // Red is the lowest byte here, so the value is 0x00563412, while the packed result has red above
  // green and blue.
  const std::int32_t colour = 18 | 52 << 8 | 86 << 16;
  EXPECT_EQ(GDIPlusAPI::RgbToArgb(colour, 255), GDIPlusAPI::PackArgb(255, 18, 52, 86));
  EXPECT_EQ(GDIPlusAPI::RgbToArgb(colour | 0x7F000000, 255), GDIPlusAPI::PackArgb(255, 18, 52, 86));
  EXPECT_EQ(static_cast<std::uint32_t>(GDIPlusAPI::RgbToArgb(colour, 0)), 0x00123456u);
}

TEST(DibColour, ExchangesRedAndBlueAndClearsTheTopByte) {
  EXPECT_EQ(DibColour(0x00563412), 0x00123456);
  EXPECT_EQ(DibColour(static_cast<std::int32_t>(0xFF563412u)), 0x00123456);
  EXPECT_EQ(DibColour(0x000000FF), 0x00FF0000);
}

}  // namespace
