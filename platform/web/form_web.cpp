// The form runtime in a web page: Form's methods, the page's events and
// Timer1. The program's main() returns to the browser while the form runs:
// Run leaves the runtime alive, and from then on the page's timers and events
// call in.

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/form.h"
#include "platform/software/ole_colour.h"
#include "platform/software/wide_text.h"
#include "platform/twips.h"
#include "platform/web/form_impl.h"
#include "platform/web/page.h"
// Needs Form::Impl defined first.
#include "platform/software/form_members.h"

namespace platform {

namespace {

// The one form of the page, from Run on.
Form::Impl* g_form = nullptr;

constexpr double kDesignDpi = 96.0;

// One pixel 0x00RRGGBB (bytes blue, green, red, unused) as the canvas's
// bytes red, green, blue and an opaque alpha, read as a little-endian word.
inline std::uint32_t CanvasPixel(std::uint32_t pixel) {
  return 0xFF000000u | (pixel & 0x0000FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}

// A row of `count` pixels converted for the canvas over the row it holds now;
// four at a time with SIMD128 (a byte shuffle and the alpha), the rest one by
// one. Tells whether any pixel changed.
bool CanvasRow(const std::uint32_t* from, std::uint32_t* to, int count) {
  int i = 0;
  std::uint32_t changed = 0;
#if defined(__wasm_simd128__)
  const v128_t alpha = wasm_i32x4_splat(static_cast<std::int32_t>(0xFF000000u));
  v128_t differences = wasm_i32x4_splat(0);
  for (; i + 4 <= count; i += 4) {
    const v128_t bgrx = wasm_v128_load(from + i);
    const v128_t rgba = wasm_v128_or(
        wasm_i8x16_shuffle(bgrx, bgrx, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), alpha);
    differences = wasm_v128_or(differences, wasm_v128_xor(rgba, wasm_v128_load(to + i)));
    wasm_v128_store(to + i, rgba);
  }
  changed = wasm_v128_any_true(differences) ? 1u : 0u;
#endif
  for (; i < count; ++i) {
    const std::uint32_t pixel = CanvasPixel(from[i]);
    changed |= pixel ^ to[i];
    to[i] = pixel;
  }
  return changed != 0;
}

// The device context's present hook: the rectangle to the canvas. The
// canvas keeps its picture, so only the band of rows that changed since the
// last present is put (a fire's cold upper rows stay black frame after
// frame); nothing when no pixel changed.
void PresentOnCanvas(HDC__& dc, int x, int y, int width, int height) {
  auto& impl = *static_cast<Form::Impl*>(dc.owner);
  int first = y + height;
  int last = y - 1;
  for (int row = y; row < y + height; ++row) {
    std::uint32_t* to = impl.rgba.data() + static_cast<std::ptrdiff_t>(row) * impl.clientWidth;
    if (CanvasRow(dc.Row(row) + x, to + x, width)) {
      first = std::min(first, row);
      last = row;
    }
  }
  if (first <= last) {
    fire_page_present(reinterpret_cast<const std::uint8_t*>(impl.rgba.data()), x, first, width, last - first + 1);
  }
}

void TimerCallback(void* impl) { static_cast<Form::Impl*>(impl)->OnTimer(); }

}  // namespace

void Form::Impl::CreateWindow() {
  const FormProperties& properties = form.Properties();
  // Twips become pixels at 96 dpi per CSS pixel, so the canvas shows the
  // field at the design size whatever the ratio.
  const double dpi = kDesignDpi * fire_page_pixel_ratio();
  clientWidth = TwipsToPixels(properties.clientWidthTwips, dpi);
  clientHeight = TwipsToPixels(properties.clientHeightTwips, dpi);
  const auto count = static_cast<std::size_t>(clientWidth) * static_cast<std::size_t>(clientHeight);
  dc.background = software::OleColourToPixel(properties.backColor);
  pixels.assign(count, dc.background);
  rgba.assign(count, 0);
  dc.pixels = reinterpret_cast<std::byte*>(pixels.data());
  dc.pitch = std::ptrdiff_t{4} * clientWidth;
  dc.width = clientWidth;
  dc.height = clientHeight;
  dc.owner = this;
  dc.presentHook = PresentOnCanvas;

  const std::string caption = software::WideToUtf8(properties.caption);
  fire_page_open(caption.c_str(), clientWidth, clientHeight, properties.controlBox ? 1 : 0,
                 properties.borderStyle == BorderStyle::FixedDialog ? 1 : 0);
  handle.open = true;
  handle.caption = caption;
  loaded = true;
}

// The page cannot close itself: the frame stays with its last picture, stops
// taking input and the page says that the program has ended.
void Form::Impl::DestroyWindow() {
  handle.open = false;
  dc.pixels = nullptr;
  dc.presentHook = nullptr;
  fire_page_end();
}

void Form::Impl::StartTimer() {
  const std::chrono::milliseconds interval(form.Properties().timer1Interval);
  timer.emplace(interval, TimerGrid::Clock::now());
  timerRunning = interval.count() > 0;
  if (timerRunning) {
    emscripten_set_timeout(TimerCallback, timer->WaitMilliseconds(TimerGrid::Clock::now()), this);
  }
}

void Form::Impl::OnTimer() {
  if (!timerRunning) {
    return;
  }
  if (timer->Due(TimerGrid::Clock::now())) {
    form.Timer1_Timer();
    timer->Ran(TimerGrid::Clock::now());
  }
  // The handler may have unloaded the form.
  if (timerRunning) {
    emscripten_set_timeout(TimerCallback, timer->WaitMilliseconds(TimerGrid::Clock::now()), this);
  }
}

Form::~Form() {
  if (g_form == impl_.get()) {
    g_form = nullptr;
  }
}

void Form::Show() {
  if (!impl_->loaded) {
    return;
  }
  fire_page_show();
  impl_->dc.Clear();
}

int Run(Form& form) {
  Form::Impl& impl = form.GetImpl();
  g_form = &impl;
  impl.CreateWindow();
  form.Form_Load();
  if (!impl.loaded) {
    return 0;
  }
  form.Show();
  impl.StartTimer();
  // Back to the browser, keeping the program's state (main's locals too):
  // from here on the page's timer and events drive the form.
  emscripten_exit_with_live_runtime();
}

}  // namespace platform

extern "C" {

EMSCRIPTEN_KEEPALIVE void fire_page_on_press(int secondOfDouble) {
  platform::Form::Impl* impl = platform::g_form;
  if (impl != nullptr && impl->loaded && impl->clicks.Press(secondOfDouble != 0)) {
    impl->form.Form_DblClick();
  }
}

EMSCRIPTEN_KEEPALIVE void fire_page_on_release(int overClientArea, int pressSeen) {
  platform::Form::Impl* impl = platform::g_form;
  if (impl != nullptr && impl->loaded && impl->clicks.Release(overClientArea != 0, pressSeen != 0)) {
    impl->form.Form_Click();
  }
}

EMSCRIPTEN_KEEPALIVE void fire_page_on_leave(int buttonHeld) {
  platform::Form::Impl* impl = platform::g_form;
  if (impl != nullptr) {
    impl->clicks.PointerLeft(buttonHeld != 0);
  }
}

EMSCRIPTEN_KEEPALIVE void fire_page_on_focus_lost() {
  platform::Form::Impl* impl = platform::g_form;
  if (impl != nullptr) {
    impl->clicks.FocusLost();
  }
}

EMSCRIPTEN_KEEPALIVE void fire_page_on_key(int virtualKey) {
  platform::Form::Impl* impl = platform::g_form;
  if (impl != nullptr && impl->loaded) {
    impl->form.Form_KeyDown(virtualKey);
  }
}

// The close button closes the form as the desktop's does.
EMSCRIPTEN_KEEPALIVE void fire_page_on_close() {
  platform::Form::Impl* impl = platform::g_form;
  if (impl != nullptr) {
    impl->form.Unload();
  }
}

}  // extern "C"
