// fire_present_bench: the present path of one frame at the design size, in
// a real window (run it on an X display, e.g. Xvfb; scripts/bench starts
// one): SetDIBitsToDevice of a W x H DIB, and the GDI+ bitmap's lock and
// unlock and GdipDrawImageRect (with each of its kernels), each against a
// copy of the frame's bytes.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_results.h"
#include "emberlux/GDIPlusAPI.h"
#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "platform/form.h"
#include "platform/software/gdiplus/compositing_kernels.h"
#include "platform/system.h"

namespace {

using namespace GDIPlusAPI;

// A frame's worth of fire pixels, `colour` encoding each heat value.
std::vector<std::int32_t> FirePixels(int width, int height, engine::ColorEncoder colour) {
  engine::ColorTable table{};
  engine::CreateColorTable(table, colour);
  std::vector<std::int32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  engine::FireHeatField field = engine::MakeFireHeatField(width, height);
  engine::RandomSource random(99);
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(width) * 4};
  for (int frame = 0; frame < 60; ++frame) {
    engine::SeedBottomRows(field, random);
    engine::ScatterSparks(field, random);
    engine::PropagateAndMap(field, table, surface);
  }
  return pixels;
}

std::int32_t AsIs(std::int32_t colourValue) { return colourValue; }
std::int32_t Opaque(std::int32_t colourValue) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(colourValue) | 0xFF000000u);
}

class BenchForm : public platform::Form {
 public:
  BenchForm(int argc, char** argv) : platform::Form(Properties()), argc_(argc), argv_(argv) {}

  int status = 1;

  void Timer1_Timer() override {
    if (ran_) return;
    ran_ = true;
    RegisterDib();
    RegisterGdiPlus();
    status = RunBenchmarksAndSummarise(argc_, argv_);
    Unload();
  }

 private:
  static platform::FormProperties Properties() {
    platform::FormProperties properties;
    properties.caption = L"fire_present_bench";
    return properties;
  }

  void RegisterDib() {
    const int w = ScaleWidth(), h = ScaleHeight();
    dibPixels_ = FirePixels(w, h, AsIs);
    header_ = BITMAPINFO{};
    header_.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header_.bmiHeader.biWidth = w;
    header_.bmiHeader.biHeight = -h;
    header_.bmiHeader.biPlanes = 1;
    header_.bmiHeader.biBitCount = 32;
    header_.bmiHeader.biCompression = BI_RGB;
    benchmark::RegisterBenchmark("Present/DIB/SetDIBitsToDevice", [this, w, h](benchmark::State& state) {
      for (auto _ : state) {
        SetDIBitsToDevice(hDC(), 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                          dibPixels_.data(), &header_, DIB_RGB_COLORS);
      }
    })->Unit(benchmark::kMicrosecond);
    RegisterCopy("PresentCopy/DIB", dibPixels_.size() * 4);
  }

  void RegisterGdiPlus() {
    GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = 0;
    input.SuppressExternalCodecs = 0;
    if (GdiplusStartup(&token_, &input, nullptr) != Ok) return;
    GdipCreateFromHDC(hDC(), &graphics_);
    GdipCreateBitmapFromGraphics(ScaleWidth(), ScaleHeight(), graphics_, &bitmap_);
    GdipGetImageWidth(bitmap_, &w_);
    GdipGetImageHeight(bitmap_, &h_);
    const auto w = static_cast<int>(w_), h = static_cast<int>(h_);
    const std::vector<std::int32_t> frame = FirePixels(w, h, Opaque);
    rect_ = Rect{0, 0, w, h};
    // The bitmap holds a frame of fire, as it does in the window.
    if (GdipBitmapLockBits(bitmap_, &rect_, ImageLockModeWrite, PixelFormat32bppARGB, &data_) == Ok) {
      for (int y = 0; y < h; ++y) {
        std::memcpy(static_cast<std::byte*>(data_.Scan0) + static_cast<std::ptrdiff_t>(y) * data_.Stride,
                    frame.data() + static_cast<std::ptrdiff_t>(y) * w, static_cast<std::size_t>(w) * 4);
      }
      GdipBitmapUnlockBits(bitmap_, &data_);
    }
    benchmark::RegisterBenchmark("Present/GdiPlus/LockUnlock", [this](benchmark::State& state) {
      for (auto _ : state) {
        GdipBitmapLockBits(bitmap_, &rect_, ImageLockModeWrite, PixelFormat32bppARGB, &data_);
        benchmark::DoNotOptimize(data_.Scan0);
        GdipBitmapUnlockBits(bitmap_, &data_);
      }
    })->Unit(benchmark::kMicrosecond);
    // The composite with each of its kernels this processor runs.
    for (const gdiplus::CompositeKernel kernel : gdiplus::kAllCompositeKernels) {
      if (!gdiplus::IsSupported(kernel)) continue;
      const std::string name = std::string("Present/GdiPlus/DrawImageRect/") + gdiplus::CompositeKernelName(kernel);
      benchmark::RegisterBenchmark(name.c_str(), [this, kernel](benchmark::State& state) {
        const gdiplus::CompositeKernel previous = gdiplus::SelectCompositeKernel(kernel);
        for (auto _ : state) {
          GdipDrawImageRect(graphics_, bitmap_, 0.0f, 0.0f, static_cast<float>(w_), static_cast<float>(h_));
        }
        gdiplus::SelectCompositeKernel(previous);
      })->Unit(benchmark::kMicrosecond);
    }
    RegisterCopy("PresentCopy/GdiPlus", static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  }

  void Form_Unload() override {
    if (bitmap_ != nullptr) GdipDisposeImage(bitmap_);
    if (graphics_ != nullptr) GdipDeleteGraphics(graphics_);
    if (token_ != 0) GdiplusShutdown(token_);
  }

  // The floor each present step is measured against: the frame's bytes copied once.
  void RegisterCopy(const char* name, std::size_t bytes) {
    copyFrom_.assign(bytes, std::byte{1});
    copyTo_.assign(bytes, std::byte{0});
    benchmark::RegisterBenchmark(name, [this, bytes](benchmark::State& state) {
      for (auto _ : state) {
        std::memcpy(copyTo_.data(), copyFrom_.data(), bytes);
        benchmark::ClobberMemory();
      }
    })->Unit(benchmark::kMicrosecond);
  }

  int argc_;
  char** argv_;
  bool ran_ = false;
  std::vector<std::int32_t> dibPixels_;
  BITMAPINFO header_{};
  ULONG_PTR token_ = 0;
  GpGraphics* graphics_ = nullptr;
  GpBitmap* bitmap_ = nullptr;
  UINT w_ = 0;
  UINT h_ = 0;
  Rect rect_{};
  BitmapData data_{};
  std::vector<std::byte> copyFrom_;
  std::vector<std::byte> copyTo_;
};

}  // namespace

int main(int argc, char** argv) {
  BenchForm form(argc, argv);
  platform::Run(form);
  return form.status;
}
