// The Wayland window's buffers as the compositor hands them back: each frame
// changes a band of the picture's rows and goes out in whichever buffer is
// free, and that buffer, once caught up, holds the whole picture to the bit.
// Played without a compositor against the ways compositors use buffers (one
// released at once and used again, two or three held in turn, a new one
// made after many frames), and with bands that black out rows again. A new
// buffer's memory is touched only where the picture has shown something.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/wayland/buffer_rows.h"

namespace {

using platform::wayland::BufferRows;

constexpr int kWidth = 37;
constexpr int kHeight = 90;

using Pixels = std::vector<std::uint32_t>;

struct Use {
  const char* name;
  // The buffer a frame goes out in: an index into those made so far, or
  // the count of them to make a new one.
  std::size_t (*pick)(int frame, std::size_t made, std::mt19937& random);
};

void PrintTo(const Use& use, std::ostream* out) { *out << use.name; }

const Use kUses[] = {
    {"OneReleasedAtOnce", [](int, std::size_t, std::mt19937&) { return std::size_t{0}; }},
    {"TwoInTurn", [](int frame, std::size_t, std::mt19937&) { return static_cast<std::size_t>(frame % 2); }},
    {"ThreeInTurn", [](int frame, std::size_t, std::mt19937&) { return static_cast<std::size_t>(frame % 3); }},
    {"AnyOfThree", [](int frame, std::size_t made, std::mt19937& random) {
       return frame < 3 ? std::min(made, static_cast<std::size_t>(frame)) : static_cast<std::size_t>(random() % 3);
     }},
    {"ASecondMadeLate", [](int frame, std::size_t, std::mt19937&) { return frame < 40 ? std::size_t{0} : static_cast<std::size_t>(frame % 2); }},
};

class BufferRowsInUse : public testing::TestWithParam<Use> {};

TEST_P(BufferRowsInUse, EachBufferCaughtUpHoldsThePicture) {
  std::mt19937 random(20270103);
  Pixels picture(kWidth * kHeight, 0);
  BufferRows rows(kHeight);
  std::vector<Pixels> buffers;
  for (int frame = 0; frame < 200; ++frame) {
    // A band of rows changes: mostly the fire's colours, now and then black
    // again, as rows the flame has left.
    const int top = static_cast<int>(random() % kHeight);
    const int bottom = top + 1 + static_cast<int>(random() % static_cast<unsigned>(kHeight - top));
    const bool black = random() % 4 == 0;
    for (int row = top; row < bottom; ++row) {
      for (int column = 0; column < kWidth; ++column) {
        picture[static_cast<std::size_t>(row * kWidth + column)] = black ? 0 : random() & 0x00FFFFFFu;
      }
    }
    rows.Changed(top, bottom);
    const std::size_t at = GetParam().pick(frame, buffers.size(), random);
    if (at == buffers.size()) {
      ASSERT_EQ(rows.Add(), at);
      buffers.emplace_back(picture.size(), 0);
    }
    ASSERT_LT(at, buffers.size());
    rows.CatchUp(at, buffers[at].data(), picture.data(), kWidth);
    ASSERT_EQ(buffers[at], picture) << "frame " << frame << ", buffer " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Compositors, BufferRowsInUse, testing::ValuesIn(kUses),
                         [](const testing::TestParamInfo<Use>& param) { return std::string(param.param.name); });

TEST(BufferRows, RowsBeyondThePictureAreLeftOut) {
  Pixels picture(kWidth * kHeight, 0x00FF8000u);
  BufferRows rows(kHeight);
  Pixels buffer(picture.size(), 0);
  rows.CatchUp(rows.Add(), buffer.data(), picture.data(), kWidth);
  picture.assign(picture.size(), 0x000000FFu);
  rows.Changed(-5, 3);
  rows.Changed(kHeight - 2, kHeight + 40);
  rows.Changed(50, 50);
  rows.CatchUp(0, buffer.data(), picture.data(), kWidth);
  for (int row = 0; row < kHeight; ++row) {
    const bool changed = row < 3 || row >= kHeight - 2;
    EXPECT_EQ(buffer[static_cast<std::size_t>(row * kWidth)], changed ? 0x000000FFu : 0x00FF8000u) << row;
  }
}

// A 3840 x 2160 full-screen picture with the flame in its bottom 128 rows,
// put into a new shared-memory buffer as the window makes them: only the
// pages that hold those rows are brought into memory.
TEST(BufferRows, ANewBufferIsTouchedOnlyWhereThePictureIsNotBlack) {
  constexpr int kScreenWidth = 3840;
  constexpr int kScreenHeight = 2160;
  constexpr int kBand = 128;
  const std::size_t bytes = std::size_t{kScreenWidth} * kScreenHeight * 4;
  const int fd = memfd_create("buffer-rows-test", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  ASSERT_NE(memory, MAP_FAILED);
  auto* buffer = static_cast<std::uint32_t*>(memory);
  Pixels picture(bytes / 4, 0);
  for (std::size_t at = std::size_t{kScreenWidth} * (kScreenHeight - kBand); at < picture.size(); ++at) {
    picture[at] = 0x00FF0000u | static_cast<std::uint32_t>(at % 251);
  }
  BufferRows rows(kScreenHeight);
  rows.CatchUp(rows.Add(), buffer, picture.data(), kScreenWidth);

  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  ASSERT_EQ(mincore(memory, bytes, resident.data()), 0);
  std::size_t pages = 0;
  for (const unsigned char in : resident) pages += in & 1;
  const std::size_t bandPages = (std::size_t{kScreenWidth} * kBand * 4 + page - 1) / page + 1;
  EXPECT_LE(pages, bandPages) << "of " << resident.size() << " pages";
  EXPECT_GE(pages, bandPages - 1);
  EXPECT_EQ(std::memcmp(buffer, picture.data(), bytes), 0);
  munmap(memory, bytes);
}

}  // namespace
