#pragma once

// The web backend's side of a form: its frame on the page, device context,
// timer and mouse state. Backend-internal.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/click_rule.h"
#include "platform/form.h"
#include "platform/software/device_context.h"
#include "platform/timer_grid.h"
#include "platform/web/window_handle.h"

struct platform::Form::Impl {
  explicit Impl(Form& owner) : form(owner) {}

  // Sizes the client area at the page's pixel ratio, builds the hidden frame
  // and the device context.
  void CreateWindow();
  // Leaves the frame on the page with its last picture and tells the page
  // that the program has ended.
  void DestroyWindow();
  // Starts Timer1 on its grid.
  void StartTimer();
  // One wake-up of the page's timer: the tick if it is due, then the next
  // wake-up.
  void OnTimer();

  Form& form;
  HWND__ handle;
  HDC__ dc;
  int clientWidth = 0;
  int clientHeight = 0;
  // The client area as 0x00RRGGBB words (what the device context draws on)
  // and as the canvas's bytes red, green, blue, 255.
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> rgba;
  bool loaded = false;
  bool unloading = false;
  bool timerRunning = false;
  std::optional<TimerGrid> timer;
  ClickRule clicks;
};
