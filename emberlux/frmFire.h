#pragma once

// frmFire: the Emberlux_ window. It starts GDI+, keeps an off-screen ARGB
// bitmap of the client area's size, steps the fire straight into the
// bitmap's locked pixels every Timer1 tick and draws the bitmap onto the
// window; the caption shows how long the frame took. A click ends it.

#include <cstdint>
#include <optional>

#include "emberlux/GDIPlusAPI.h"
#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "platform/form.h"

// The window class keeps the form's own name, frmFire.
class frmFire final : public platform::Form {
 public:
  frmFire();

  static platform::FormProperties DesignProperties();

  void Form_Load() override;
  void Form_Click() override;
  void Form_Unload() override;
  void Timer1_Timer() override;

 private:
  void ModifyPixels();
  void CreateColorTable();
  // Whether the lock just made handed out a buffer the sweep may fill.
  bool LockCoversField() const;

  // GDI+ objects, each valid only once created.
  ULONG_PTR token = 0;
  bool gdiplusStarted = false;
  GDIPlusAPI::GpGraphics* graphics = nullptr;
  GDIPlusAPI::GpBitmap* bitmap = nullptr;

  // The bitmap's size as GDI+ reports it, and the lock of the whole bitmap.
  std::uint32_t W = 0;
  std::uint32_t H = 0;
  GDIPlusAPI::Rect lockRect{};
  GDIPlusAPI::BitmapData lockData{};

  std::optional<engine::EmberluxHeatField> heat;
  engine::ColorTable table{};
  engine::RandomSource random{0};

  // Set once loading has completed; ticks before that do nothing.
  bool running = false;
};
