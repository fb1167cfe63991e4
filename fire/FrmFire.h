#pragma once

#include <cstdint>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "platform/form.h"
#include "platform/system.h"

// The Fire program's window: the fire drawn from its own pixel array with
// one SetDIBitsToDevice call per frame; a double-click closes it.
class FrmFire : public platform::Form {
 public:
  FrmFire();

  void Form_Load() override;
  void Form_DblClick() override;
  void Timer1_Timer() override;

  // Steps the fire one frame, draws it and shows the frame's milliseconds
  // in the caption.
  void ModifyPixels();
  // Builds the colour table in the DIB encoding that the pixel array holds.
  void CreateColorTable();

 private:
  std::int32_t W = 0;
  std::int32_t H = 0;
  engine::FireHeatField heat{0, 0, 0, 0};
  std::vector<std::int32_t> pixels;
  // A 32-bit top-down DIB of W x H; no colour entries are used.
  BITMAPINFO header{};
  engine::RandomSource random{0};
  engine::ColorTable table{};
};

// The window's design-time properties.
platform::FormProperties FrmFireProperties();
