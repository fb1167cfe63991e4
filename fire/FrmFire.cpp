/*
 * Form_Load takes one measurement of the client area and sizes the heat field, pixel array and DIB
 * header from it, so all of them must keep the same W and H. Each Timer1 tick then advances the
 * fire: seed and spark the heat, map it to pixels through the colour table, and copy those to the
 * window. Load has to run before the first tick, because the buffers and the table start out
 * empty.
 */
#include "fire/FrmFire.h"

#include <cstddef>
#include <string>

#include "engine/pixel_surface.h"
#include "fire/dib_colour.h"
#include "fire/fire_icon.h"

platform::FormProperties FrmFireProperties() {
  platform::FormProperties properties;
  properties.caption = L"火焰";
  // In twips of 1/1440 inch: at 96 DPI this is 7410 * 96 / 1440 = 494 pixels, and the height is
  // 368.
  properties.clientWidthTwips = 7410;
  properties.clientHeightTwips = 5520;
  properties.borderStyle = platform::BorderStyle::FixedDialog;
  properties.controlBox = true;
  properties.minButton = false;
  properties.maxButton = false;
  properties.backColor = 0x00000000;  // black
  properties.showInTaskbar = false;
  properties.centreOnScreen = true;
  properties.icon = &fire::FireFormIcon();
  properties.timer1Interval = 25;
  return properties;
}

FrmFire::FrmFire() : Form(FrmFireProperties()) {}

void FrmFire::Form_Load() {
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

  heat = engine::MakeFireHeatField(W, H);
  pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);

  random = engine::RandomSource(engine::SecondsSinceLocalMidnight());

  CreateColorTable();
}

void FrmFire::CreateColorTable() { engine::CreateColorTable(table, DibColour); }

void FrmFire::Form_DblClick() { Unload(); }

void FrmFire::Timer1_Timer() { ModifyPixels(); }

void FrmFire::ModifyPixels() {
  const DWORD t0 = GetTickCount();

  engine::SeedBottomRows(heat, random);
  engine::ScatterSparks(heat, random);

  // Rows lie W * 4 bytes apart without padding, as the 32-bit DIB described by the header expects.
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(W) * 4};
  engine::PropagateAndMap(heat, table, surface);

  SetDIBitsToDevice(hDC(), 0, 0, static_cast<DWORD>(W), static_cast<DWORD>(H), 0, 0, 0, static_cast<UINT>(H),
                    pixels.data(), &header, DIB_RGB_COLORS);

  const DWORD t1 = GetTickCount();
  // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFFE to 3 gives 5.
  const std::wstring caption = std::to_wstring(static_cast<std::int32_t>(t1 - t0));
  SetWindowTextW(hWnd(), caption.c_str());
}
