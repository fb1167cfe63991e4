#include "saver/FrmSaver.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/pixel_surface.h"
#include "fire/dib_colour.h"
#include "fire/fire_icon.h"

platform::FormProperties FrmSaverProperties(platform::Placement placement, std::uintptr_t hostWindow,
                                            unsigned timer1Interval) {
  platform::FormProperties properties;
  properties.caption = kSaverName;
  // The window for trying it out is Fire's size.
  properties.clientWidthTwips = 7410;
  properties.clientHeightTwips = 5520;
  properties.borderStyle = platform::BorderStyle::FixedDialog;
  properties.controlBox = true;
  properties.backColor = 0x00000000;  // black
  properties.showInTaskbar = placement == platform::Placement::Window;
  properties.centreOnScreen = true;
  properties.icon = &fire::FireFormIcon();
  properties.timer1Interval = timer1Interval;
  properties.placement = placement;
  properties.hostWindow = hostWindow;
  const bool ownWindow = placement == platform::Placement::Window || placement == platform::Placement::FullScreen;
  properties.endOnActivity = ownWindow;
  properties.pointerHidden = placement == platform::Placement::FullScreen;
  return properties;
}

FrmSaver::FrmSaver(platform::FormProperties properties, bool withFrameRate)
    : Form(std::move(properties)), showFrameRate(withFrameRate) {}

void FrmSaver::Form_Load() {
  StartFire();
  CreateColorTable();
}

// The colour table does not depend on the size, so the one built at load is kept.
void FrmSaver::Form_Resize() { StartFire(); }

void FrmSaver::StartFire() {
  W = ScaleWidth();
  H = ScaleHeight();

  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = W;
  header.bmiHeader.biHeight = -H;  // top-down: row 0 is the top of the picture
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  header.bmiHeader.biSizeImage = 0;
  header.bmiHeader.biXPelsPerMeter = 0;
  header.bmiHeader.biYPelsPerMeter = 0;
  header.bmiHeader.biClrUsed = 0;
  header.bmiHeader.biClrImportant = 0;

  // The engine's field needs 3 x 5 cells; a smaller client area (a window
  // being resized through nothing) shows no fire until it grows again.
  if (W >= 3 && H >= 5) {
    heat = engine::MakeFireHeatField(W, H);
    pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);
    coldAbove = H;
  } else {
    heat = engine::FireHeatField{0, 0, 0, 0};
    pixels.clear();
  }

  random = engine::RandomSource(engine::SecondsSinceLocalMidnight());
}

void FrmSaver::CreateColorTable() { engine::CreateColorTable(table, DibColour); }

void FrmSaver::Timer1_Timer() { ModifyPixels(); }

void FrmSaver::ModifyPixels() {
  if (pixels.empty()) {
    return;
  }
  engine::SeedBottomRows(heat, random);
  engine::ScatterSparks(heat, random);

  // The pixels start as table entry 0 (black) over a fresh field and only
  // the sweep writes them, so it may pass over the rows where no heat is.
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(W) * 4};
  const int hotBefore = coldAbove;
  coldAbove = engine::PropagateAndMap(heat, table, surface, coldAbove);
  if (showFrameRate) {
    frameRate.Count(GetTickCount());
    saver::DrawFrameRate(pixels.data(), W, H, frameRate.Text());
  }

  // Only the rows where heat is or was have changed; above them the screen
  // already shows black, as the window's background does once it is shown,
  // exposed or resized. The source rectangle is the bitmap's bottom H - top
  // rows (its lower edge, ySrc, counts from the bitmap's bottom).
  // The frame rate's box is put with them, however low the heat is.
  int top = std::min(hotBefore, coldAbove);
  if (showFrameRate) top = std::max(0, std::min(top, H - saver::FrameRateBoxHeight()));
  SetDIBitsToDevice(hDC(), 0, top, static_cast<DWORD>(W), static_cast<DWORD>(H - top), 0, 0, 0, static_cast<UINT>(H),
                    pixels.data(), &header, DIB_RGB_COLORS);
}
