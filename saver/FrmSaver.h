#pragma once

#include <cstdint>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "platform/form.h"
#include "platform/system.h"
#include "saver/frame_rate_overlay.h"

// The screen saver's window: Fire's fire, drawn from its own pixel array
// with one SetDIBitsToDevice call per frame, over a field as large as the
// client area wherever that is (the whole screen, a preview window, a
// window of its own). Each frame steps and puts only the rows where heat is
// or was; the rows above stay black.
class FrmSaver : public platform::Form {
 public:
  // `showFrameRate`: every frame also carries the frame rate (--fps).
  explicit FrmSaver(platform::FormProperties properties, bool showFrameRate = false);

  void Form_Load() override;
  // The client area has a new size: the fire starts again, exactly as at
  // load, over a field of that size.
  void Form_Resize() override;
  void Timer1_Timer() override;

  // Steps the fire one frame and draws it.
  void ModifyPixels();
  // Builds the colour table in the DIB encoding that the pixel array holds.
  void CreateColorTable();

 private:
  // Sizes the field, the pixel array and the bitmap header to the client
  // area, all zero, and seeds the random source from the time of day.
  void StartFire();

  std::int32_t W = 0;
  std::int32_t H = 0;
  engine::FireHeatField heat{0, 0, 0, 0};
  // The first row that holds heat: every cell above it is 0 and every
  // pixel there black.
  int coldAbove = 0;
  std::vector<std::int32_t> pixels;
  // A 32-bit top-down DIB of W x H; no colour entries are used.
  BITMAPINFO header{};
  engine::RandomSource random{0};
  engine::ColorTable table{};
  bool showFrameRate = false;
  saver::FrameRateOverlay frameRate;
};

// The saver's name, as its lists and its boxes show it.
inline constexpr const wchar_t* kSaverName = L"Fire";

// The window's properties for a placement: a window of its own (the
// fixed-size one for trying it out, or the whole screen) ends on any
// activity, the whole screen also hides the pointer; in another program's
// window (a preview, xscreensaver's window) that program decides when it ends.
// Timer1 ticks every `timer1Interval` milliseconds.
platform::FormProperties FrmSaverProperties(platform::Placement placement, std::uintptr_t hostWindow = 0,
                                            unsigned timer1Interval = 25);
