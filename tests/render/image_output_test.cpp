// The PNG and GIF files decode, with the decoders people use, to the
// reference frames: the PNG to the last surface's RGB, the GIF to every
// frame's heat values as indices into the flame palette.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reference_fire.h"
#include "tool_runner.h"
#include "word_compare.h"

namespace {

using render_test::ReferenceFire;
using render_test::RunTool;
using render_test::ScratchDir;
using render_test::Variant;

// One render, used twice: as the tool's options through Arguments, and as the constructor
// arguments and step count of a ReferenceFire. Equal size, seed and frame count on both sides are
// what make an exact comparison possible. In the braces of the suites below the seed comes before
// the frame count, so {Fire, 17, 9, 3, 5} means seed 3 and 5 frames.
struct Render {
  Variant variant;
  int width;
  int height;
  std::uint32_t seed;
  int frames;
};

void PrintTo(const Render& r, std::ostream* out) {
  *out << VariantName(r.variant) << ' ' << r.width << 'x' << r.height << " seed " << r.seed << ", " << r.frames
       << " frames";
}

// Gives no output option; each test appends its own --png or --gif with a path in its scratch
// directory.
std::vector<std::string> Arguments(const Render& render) {
  return {"--variant", VariantName(render.variant),
          "--size",    std::to_string(render.width) + "x" + std::to_string(render.height),
          "--frames",  std::to_string(render.frames),
          "--seed",    std::to_string(render.seed)};
}

// GoogleTest needs these names unique within a suite. The seed is left out, so two cases that
// differ only in seed would clash.
std::string Name(const ::testing::TestParamInfo<Render>& info) {
  const Render& r = info.param;
  return VariantName(r.variant) + "_" + std::to_string(r.width) + "x" + std::to_string(r.height) + "_" +
         std::to_string(r.frames) + "frames";
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, and drops the top byte:
// 0x00FF8040 gives 255, 128, 64.
std::array<std::uint8_t, 3> Rgb(std::int32_t word) {
  const auto value = static_cast<std::uint32_t>(word);
  return {static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
          static_cast<std::uint8_t>(value & 0xFF)};
}

// ---- PNG -------------------------------------------------------------------

class PngOutput : public ::testing::TestWithParam<Render> {};

TEST_P(PngOutput, DecodesToTheLastSurfaceAsEightBitRgb) {
  const Render& render = GetParam();
  const ScratchDir dir;
  auto args = Arguments(render);
  args.insert(args.end(), {"--png", dir / "fire.png"});
  const auto result = RunTool(args);
  ASSERT_EQ(result.status, 0) << result.err;

  // IHDR: bit depth 8, colour type 2 (RGB), no interlace.
  const std::string bytes = render_test::ReadText(dir / "fire.png");
  // The signature takes 8 bytes and the chunk length 4, so the type is at 12 and the IHDR data
  // starts at 16. After width and height, 4 bytes each, come depth at 24, colour type at 25 and
  // interlace at 28. The size must be asserted first, as the lines below index without a check.
  ASSERT_GT(bytes.size(), 29u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 2);
  EXPECT_EQ(bytes[28], 0);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "fire.png").c_str()), 0) << image.message;
  // Before it is overwritten below, format holds what libpng found in the file, so this would
  // catch an alpha channel or 16-bit samples that the conversion to RGB would hide.
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  ASSERT_EQ(image.width, static_cast<png_uint_32>(render.width));
  ASSERT_EQ(image.height, static_cast<png_uint_32>(render.height));
  image.format = PNG_FORMAT_RGB;
  // The size macro uses format, width and height, so it must come after the format is set: 17x9 in
  // RGB takes 459 bytes.
  std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, the same layout as the expected bytes built
  // below.
  ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0) << image.message;

  ReferenceFire reference(render.variant, render.width, render.height, render.seed);
  for (int frame = 0; frame < render.frames; ++frame) reference.Step();
  std::vector<std::uint8_t> expected;
  for (const std::int32_t word : reference.Surface()) {
    for (const std::uint8_t component : Rgb(word)) expected.push_back(component);
  }
  EXPECT_TRUE(render_test::SameWords(decoded, expected, 3 * render.width));
}

INSTANTIATE_TEST_SUITE_P(Renders, PngOutput,
                         ::testing::Values(Render{Variant::Fire, 17, 9, 3, 5}, Render{Variant::Emberlux, 17, 9, 3, 5},
                                           Render{Variant::Fire, 494, 368, 11, 30},
                                           Render{Variant::Emberlux, 600, 450, 11, 30},
                                           Render{Variant::Fire, 5, 6, 0, 0}),  // no frame: all black
                         Name);

// ---- GIF -------------------------------------------------------------------

struct GifCloser {
  // unique_ptr calls this only for a non-null handle, so a failed open closes nothing, while an
  // ASSERT that returns early still closes the file.
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// True if the image's extensions hold NETSCAPE2.0 with a loop count of 0 (for ever).
bool LoopsForever(const SavedImage& image) {
  // giflib keeps the loop count as a continuation block after the application block, so neighbours
  // are examined in pairs. With fewer than two blocks the loop does not run.
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& application = image.ExtensionBlocks[i];
    const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
    // The byte counts are tested before the bytes, so neither memcmp nor the indexing reads past a
    // short block. The data is the sub-block id 1, then a 16-bit loop count.
    if (application.Function == APPLICATION_EXT_FUNC_CODE && application.ByteCount == 11 &&
        std::memcmp(application.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
        data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

class GifOutput : public ::testing::TestWithParam<Render> {};

TEST_P(GifOutput, HoldsEveryFrameAsHeatIndicesLoopingAtTwentyFiveMilliseconds) {
  const Render& render = GetParam();
  const ScratchDir dir;
  auto args = Arguments(render);
  args.insert(args.end(), {"--gif", dir / "fire.gif"});
  const auto result = RunTool(args);
  ASSERT_EQ(result.status, 0) << result.err;

  int error = 0;
  GifHandle gif(DGifOpenFileName((dir / "fire.gif").c_str(), &error));
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  // Slurping reads the whole file and fills ImageCount and SavedImages, so it must precede every
  // check on them.
  ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, render.width);
  EXPECT_EQ(gif->SHeight, render.height);
  ASSERT_EQ(gif->ImageCount, render.frames);
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->SColorMap->ColorCount, 256);
  // Reads the first image unconditionally, so each case of this suite needs at least one frame.
  ASSERT_TRUE(LoopsForever(gif->SavedImages[0]));

  ReferenceFire reference(render.variant, render.width, render.height, render.seed);
  // The palette is the flame table: entry i is the colour of heat i.
  for (int i = 0; i < 256; ++i) {
    const GifColorType& colour = gif->SColorMap->Colors[i];
    const auto expected = Rgb(reference.Table()[static_cast<std::size_t>(i)]);
    EXPECT_EQ((std::array<std::uint8_t, 3>{colour.Red, colour.Green, colour.Blue}), expected) << "palette " << i;
  }

  const auto w = static_cast<std::size_t>(render.width);
  int totalDelay = 0;
  for (int frame = 0; frame < render.frames; ++frame) {
    // Stepping comes before comparing: the first image in the file is the state after one step,
    // not the initial one.
    reference.Step();
    const SavedImage& image = gif->SavedImages[frame];
    EXPECT_EQ(image.ImageDesc.Left, 0);
    EXPECT_EQ(image.ImageDesc.Top, 0);
    ASSERT_EQ(image.ImageDesc.Width, render.width);
    ASSERT_EQ(image.ImageDesc.Height, render.height);
    // Without a local colour map the global palette applies, which the colour check below relies
    // on.
    EXPECT_EQ(image.ImageDesc.ColorMap, nullptr);
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), frame, &control), GIF_OK);
    // GIF delays are whole hundredths of a second, so 2.5 has to be made from 2 and 3 in turn,
    // starting with 2.
    EXPECT_EQ(control.DelayTime, frame % 2 == 0 ? 2 : 3) << "frame " << frame;
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    totalDelay += control.DelayTime;

    // Swept pixels carry their heat; the border no frame writes is index 0, black.
    const auto field = reference.Field();
    std::vector<std::uint8_t> expected(field.size(), 0);
    // The swept area leaves out the first row and column, the last two rows and the last column.
    // At 17x9 it is y 1 to 6 and x 1 to 15; at 3x5 just two pixels. Adding on the left instead of
    // subtracting from the unsigned size avoids wrapping round.
    for (std::size_t y = 1; y + 3 <= static_cast<std::size_t>(render.height); ++y) {
      for (std::size_t x = 1; x + 2 <= w; ++x) expected[y * w + x] = static_cast<std::uint8_t>(field[y * w + x]);
    }
    const std::vector<std::uint8_t> indices(image.RasterBits, image.RasterBits + field.size());
    EXPECT_TRUE(render_test::SameWords(indices, expected, render.width)) << "frame " << frame;

    // And every index shows the surface's colour exactly.
    std::size_t wrongColours = 0;
    // Mismatches are counted, so a bad frame gives one failure rather than one for each pixel. A
    // byte index cannot leave the palette, whose 256 entries were asserted above.
    for (std::size_t i = 0; i < indices.size(); ++i) {
      const GifColorType& colour = gif->SColorMap->Colors[indices[i]];
      const auto rgb = Rgb(reference.Surface()[i]);
      wrongColours += colour.Red != rgb[0] || colour.Green != rgb[1] || colour.Blue != rgb[2];
    }
    EXPECT_EQ(wrongColours, 0u) << "frame " << frame;
  }
  // 2 and 3 hundredths in turn: 25 ms a frame over every pair of frames.
  EXPECT_EQ(totalDelay, (render.frames / 2) * 5 + (render.frames % 2) * 2);
}

INSTANTIATE_TEST_SUITE_P(Renders, GifOutput,
                         ::testing::Values(Render{Variant::Fire, 17, 9, 3, 1}, Render{Variant::Emberlux, 17, 9, 3, 2},
                                           Render{Variant::Fire, 3, 5, 8, 5},
                                           Render{Variant::Fire, 494, 368, 11, 30},
                                           Render{Variant::Emberlux, 600, 450, 11, 30}),
                         Name);

}  // namespace
