// A frame of either window allocates nothing apart from its caption text,
// the first frame included: everything a frame uses, the sweep's scratch
// among it, is made when the window loads.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "emberlux/frmFire.h"
#include "engine/propagate_fast.h"
#include "fire/FrmFire.h"
#include "tests/standins/allocation_count.h"
#include "tests/standins/standins.h"

namespace {

struct Size {
  int width;
  int height;
};

// Each frame reads the tick count twice. The first three frames take 16 ms,
// a caption short enough to live inside the string; the fourth takes
// 1234567 ms, whose caption text is allocated: the one allocation a frame
// may make, which shows that the count sees the window's own allocations.
const std::vector<DWORD> kTicks = {1000, 1016, 1025, 1041, 1050, 1066, 2000, 2000 + 1234567};
const std::vector<std::size_t> kExpectedAllocations = {0, 0, 0, 1};
const std::vector<std::wstring> kExpectedCaptions = {L"16", L"16", L"16", L"1234567"};

// Loads a window of `size` and counts the allocations of each of its first
// four frames. It runs on a thread of its own, whose sweep scratch starts
// empty as in a program that has just started.
template <class Window>
std::vector<std::size_t> FrameAllocations(Size size) {
  standins::Reset();
  standins::GetScript().clientWidth = size.width;
  standins::GetScript().clientHeight = size.height;
  standins::GetScript().ticks.assign(kTicks.begin(), kTicks.end());
  std::vector<std::size_t> counts;
  counts.reserve(kExpectedAllocations.size());
  std::thread([&] {
    Window window;
    standins::Load(window);
    for (std::size_t frame = 0; frame < kExpectedAllocations.size(); ++frame) {
      const standins::AllocationCount count;
      window.Timer1_Timer();
      counts.push_back(count.Count());
    }
  }).join();
  return counts;
}

template <class Window>
class FrameAllocationsTest : public testing::Test {
 protected:
  ~FrameAllocationsTest() override {
    engine::fast::SelectKernel(engine::fast::BestKernel());
    standins::Reset();
  }
};

using Windows = testing::Types<FrmFire, frmFire>;
TYPED_TEST_SUITE(FrameAllocationsTest, Windows);

TYPED_TEST(FrameAllocationsTest, FramesAllocateOnlyTheirCaptionTextWithEveryKernel) {
  using engine::fast::Kernel;
  for (const Kernel kernel : engine::fast::kAllKernels) {
    if (!engine::fast::IsSupported(kernel)) {
      continue;
    }
    engine::fast::SelectKernel(kernel);
    for (const Size size : {Size{494, 368}, Size{3, 5}, Size{1920, 1080}}) {
      SCOPED_TRACE(std::string(engine::fast::KernelName(kernel)) + ", " + std::to_string(size.width) + " x " +
                   std::to_string(size.height));
      EXPECT_EQ(FrameAllocations<TypeParam>(size), kExpectedAllocations);
      EXPECT_EQ(standins::Captions(), kExpectedCaptions);
    }
  }
}

}  // namespace
