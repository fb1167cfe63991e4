// fire_present_bench: the present path of one frame at the design size, in
// a real window (run it on an X display, e.g. Xvfb; scripts/bench starts
// one): SetDIBitsToDevice of a W x H DIB, and the GDI+ bitmap's lock and
// unlock and GdipDrawImageRect (with each of its kernels), and the two routes
// to an X11 window (a shared-memory image with its completion event, SDL's
// window surface), each against a copy of the frame's bytes.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_results.h"
#include "emberlux/GDIPlusAPI.h"
#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "platform/form.h"
#include "platform/sdl/form_impl.h"
#include "platform/sdl/x11_shm_present.h"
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

Display* XDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display
                                                                                           : nullptr;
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
    RegisterRoutes();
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

  // The two ways the SDL backend puts a whole frame on an X11 window, side by
  // side on this window: a shared-memory image put with a completion event
  // and waited for before the next write (the route the programs take when
  // the server offers MIT-SHM), and SDL's window surface (SDL puts its own
  // shared-memory image and waits for a round trip).
  void RegisterRoutes() {
    SDL_Window* window = GetImpl().handle.window;
    const int w = ScaleWidth(), h = ScaleHeight();
    const std::vector<std::int32_t> frame = FirePixels(w, h, AsIs);
    shm_ = platform::sdl::X11ShmImage::Create(window, w, h);
    if (shm_ != nullptr && XDisplayOf(window) != nullptr) {
      for (int y = 0; y < h; ++y) {
        std::memcpy(shm_->Pixels() + static_cast<std::ptrdiff_t>(y) * shm_->Pitch(), frame.data() + y * w,
                    static_cast<std::size_t>(w) * 4);
      }
      // Timed as a frame meets it: the put, and the next frame's wait for its
      // completion. Between them, untimed, the server does its copy while
      // the program waits for its next tick, and the program's loop hands
      // the completion over when SDL reads it (as here).
      const int connection = ConnectionNumber(XDisplayOf(window));
      const auto putAndCompletion = [this, w, h, connection](benchmark::State& state) {
        for (auto _ : state) {
          shm_->WaitUntilIdle();
          shm_->Put(0, 0, w, h);
          state.PauseTiming();
          for (int i = 0; i < 100 && !shm_->Idle(); ++i) {
            pollfd readable{connection, POLLIN, 0};
            poll(&readable, 1, 1);
            SDL_PumpEvents();
            SDL_Event event;
            while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1) {
              shm_->NoteEvent(event);
            }
          }
          state.ResumeTiming();
        }
        shm_->WaitUntilIdle();
      };
      benchmark::RegisterBenchmark("Present/Route/X11ShmPutAndCompletion", putAndCompletion)
          ->Unit(benchmark::kMicrosecond);
      // The same put waited for at once (as a program drawing without pause would).
      benchmark::RegisterBenchmark("Present/Route/X11ShmPutAndWaitAtOnce", [this, w, h](benchmark::State& state) {
        for (auto _ : state) {
          shm_->Put(0, 0, w, h);
          shm_->WaitUntilIdle();
        }
      })->Unit(benchmark::kMicrosecond);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != nullptr) {
      for (int y = 0; y < h && y < surface->h; ++y) {
        std::memcpy(static_cast<std::byte*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    frame.data() + y * w, static_cast<std::size_t>(std::min(w, surface->w)) * 4);
      }
      benchmark::RegisterBenchmark("Present/Route/SdlWindowSurface", [window, w, h](benchmark::State& state) {
        const SDL_Rect rect{0, 0, w, h};
        for (auto _ : state) {
          SDL_UpdateWindowSurfaceRects(window, &rect, 1);
        }
      })->Unit(benchmark::kMicrosecond);
    }
    RegisterCopy("PresentCopy/Route", static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  }

  void Form_Unload() override {
    shm_.reset();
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
  std::unique_ptr<platform::sdl::X11ShmImage> shm_;
  std::vector<std::byte> copyFrom_;
  std::vector<std::byte> copyTo_;
};

}  // namespace

int main(int argc, char** argv) {
  BenchForm form(argc, argv);
  platform::Run(form);
  return form.status;
}
