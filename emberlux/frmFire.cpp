#include "emberlux/frmFire.h"

#include <cstddef>
#include <string>

#include "engine/pixel_surface.h"

using namespace GDIPlusAPI;

namespace {

// The smallest field the frame step is defined for.
constexpr std::uint32_t kMinimumWidth = 3;
constexpr std::uint32_t kMinimumHeight = 5;

std::int32_t OpaqueArgb(std::int32_t colourValue) { return RgbToArgb(colourValue, 255); }

}  // namespace

frmFire::frmFire() : platform::Form(DesignProperties()) {}

platform::FormProperties frmFire::DesignProperties() {
  platform::FormProperties properties;
  properties.caption = L"Emberlux Press key to quit";
  properties.clientWidthTwips = 7410;
  properties.clientHeightTwips = 5520;
  properties.borderStyle = platform::BorderStyle::FixedSingle;
  properties.controlBox = false;
  properties.minButton = false;
  properties.maxButton = false;
  properties.backColor = 0x80000012;  // system colour 18, button text
  properties.showInTaskbar = true;
  properties.centreOnScreen = true;
  properties.icon = nullptr;
  properties.timer1Interval = 25;
  return properties;
}

void frmFire::Form_Load() {
  random = engine::RandomSource(engine::SecondsSinceLocalMidnight());

  GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = 0;
  input.SuppressExternalCodecs = 0;
  if (GdiplusStartup(&token, &input, nullptr) != Ok) {
    MessageBoxW(hWnd(), L"Error loading GDI+!", L"Emberlux", MB_OK | MB_ICONSTOP);
    Unload();
    return;
  }
  gdiplusStarted = true;

  GdipCreateFromHDC(hDC(), &graphics);
  GdipCreateBitmapFromGraphics(ScaleWidth(), ScaleHeight(), graphics, &bitmap);
  GdipGetImageHeight(bitmap, &H);
  GdipGetImageWidth(bitmap, &W);
  lockRect = Rect{0, 0, static_cast<std::int32_t>(W), static_cast<std::int32_t>(H)};

  // The grid grows beyond its design size of 501 x 401 cells when the client
  // area does, so no frame writes outside it.
  heat.emplace(engine::MakeEmberluxHeatField(static_cast<int>(W), static_cast<int>(H)));
  CreateColorTable();

  running = true;
  Show();
}

void frmFire::Form_Click() { Unload(); }

void frmFire::Form_Unload() {
  running = false;
  if (bitmap != nullptr) {
    GdipDisposeImage(bitmap);
    bitmap = nullptr;
  }
  if (graphics != nullptr) {
    GdipDeleteGraphics(graphics);
    graphics = nullptr;
  }
  if (gdiplusStarted) {
    GdiplusShutdown(token);
    gdiplusStarted = false;
  }
}

void frmFire::Timer1_Timer() { ModifyPixels(); }

void frmFire::CreateColorTable() { engine::CreateColorTable(table, OpaqueArgb); }

bool frmFire::LockCoversField() const {
  if (lockData.Scan0 == nullptr || lockData.Width < W || lockData.Height < H) {
    return false;
  }
  const std::int64_t stride = lockData.Stride;
  const std::int64_t rowBytes = 4 * static_cast<std::int64_t>(W);
  return stride >= rowBytes || -stride >= rowBytes;
}

void frmFire::ModifyPixels() {
  // A bitmap or a field too small for the frame step leaves nothing to draw.
  if (!running || !heat || W < kMinimumWidth || H < kMinimumHeight) {
    return;
  }
  const DWORD t0 = GetTickCount();
  engine::SeedBottomRows(*heat, random);
  engine::ScatterSparks(*heat, random);

  // Only a buffer the lock handed out is written; a failed lock skips the
  // sweep and the draw of this frame.
  if (GdipBitmapLockBits(bitmap, &lockRect, ImageLockModeWrite, PixelFormat32bppARGB, &lockData) == Ok) {
    const bool draw = LockCoversField();
    if (draw) {
      const engine::PixelSurface surface{static_cast<std::byte*>(lockData.Scan0), lockData.Stride};
      engine::PropagateAndMap(*heat, table, surface);
    }
    GdipBitmapUnlockBits(bitmap, &lockData);
    if (draw) {
      GdipDrawImageRect(graphics, bitmap, 0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H));
    }
  }

  const DWORD t1 = GetTickCount();
  SetWindowTextW(hWnd(), std::to_wstring(static_cast<std::int32_t>(t1 - t0)).c_str());
}
