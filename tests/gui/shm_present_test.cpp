// The shared-memory present never lets a frame be written into the image
// while the X server may still be reading it. Another client grabs the
// server for a while right before a frame is put, so that put waits,
// unread, in the server's queue; the next frame must not start writing
// until the server is known to have handled that put (from its completion
// or a later reply), however long the grab lasts. A picture taken
// afterwards could not show this: by then the server has read the newest
// frame either way.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/form.h"
#include "platform/sdl/form_impl.h"
#include "platform/software/device_context.h"
#include "platform/system.h"
#include "support/xvfb_server.h"
// After the support headers: Xlib defines Status as a macro.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using namespace gui_test;
using namespace std::chrono_literals;

constexpr int kFrames = 12;
constexpr int kGrabEvery = 3;  // frames 3, 6, 9 and 12 are put behind a grab
constexpr auto kGrab = 150ms;  // several frames' time

// Holds a server grab on a connection of its own for `kGrab`, from a thread,
// once Start() has returned.
class ServerGrab {
 public:
  void Start() {
    Finish();
    grabbed_ = false;
    thread_ = std::thread([this] {
      Display* other = XOpenDisplay(nullptr);
      if (other == nullptr) {
        grabbed_ = true;
        return;
      }
      XGrabServer(other);
      XSync(other, False);
      grabbed_ = true;
      std::this_thread::sleep_for(kGrab);
      XUngrabServer(other);
      XCloseDisplay(other);
    });
    while (!grabbed_) std::this_thread::sleep_for(1ms);
  }
  void Finish() {
    if (thread_.joinable()) thread_.join();
  }
  ~ServerGrab() { Finish(); }

 private:
  std::atomic<bool> grabbed_{false};
  std::thread thread_;
};

// A form that draws a frame of its own each tick through SetDIBitsToDevice,
// watching the device context's hooks: each present notes the serial of the
// put it makes, each start of drawing whether the server is known to have
// handled the last put.
class WatchedForm : public platform::Form {
 public:
  WatchedForm() : Form(Properties()) {}

  void Timer1_Timer() override {
    platform::Form::Impl& impl = GetImpl();
    if (impl.x11Image == nullptr) {
      withoutImage = true;
      Unload();
      return;
    }
    Watch(impl.dc);
    ++frame;
    if (frame % kGrabEvery == 0) grab.Start();
    const int width = impl.dc.width;
    const int height = impl.dc.height;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  0x00010203u * static_cast<std::uint32_t>(frame));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(hDC(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    if (frame == kFrames) {
      grab.Finish();
      Unload();
    }
  }

  static inline WatchedForm* current = nullptr;
  int frame = 0;
  int drawsChecked = 0;
  int drawsBeforeTheServerRead = 0;
  bool withoutImage = false;

 private:
  static platform::FormProperties Properties() {
    platform::FormProperties properties;
    properties.caption = L"watched";
    return properties;
  }

  // The hooks are set again whenever the surface is attached.
  void Watch(HDC__& dc) {
    if (dc.presentHook != Present) {
      present_ = dc.presentHook;
      dc.presentHook = Present;
    }
    if (dc.beforeDrawHook != BeforeDraw) {
      beforeDraw_ = dc.beforeDrawHook;
      dc.beforeDrawHook = BeforeDraw;
    }
  }

  Display* Connection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(GetImpl().handle.window, &info) == SDL_TRUE ? info.info.x11.display : nullptr;
  }

  static void Present(HDC__& dc, int x, int y, int width, int height) {
    WatchedForm& form = *current;
    // The put's request is the next one on the connection.
    form.lastPut_ = NextRequest(form.Connection());
    if (form.present_ != nullptr) form.present_(dc, x, y, width, height);
  }

  static void BeforeDraw(HDC__& dc) {
    WatchedForm& form = *current;
    if (form.beforeDraw_ != nullptr) form.beforeDraw_(dc);
    if (form.lastPut_ == 0) return;
    ++form.drawsChecked;
    // What Xlib has read from the server covers the put's serial: its
    // completion, or the reply to a later request, has come back.
    if (LastKnownRequestProcessed(form.Connection()) < form.lastPut_) ++form.drawsBeforeTheServerRead;
  }

  HDC__::PresentHook present_ = nullptr;
  HDC__::BeforeDrawHook beforeDraw_ = nullptr;
  unsigned long lastPut_ = 0;
  ServerGrab grab;
  std::vector<std::uint32_t> pixels;
};

TEST(ShmPresent, NoFrameIsWrittenBeforeTheServerHasReadTheLastOne) {
  XvfbServer server;
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  auto form = std::make_unique<WatchedForm>();
  WatchedForm::current = form.get();
  ASSERT_EQ(platform::Run(*form), 0);
  WatchedForm::current = nullptr;
  ASSERT_FALSE(form->withoutImage) << "the server offers MIT-SHM, but the form draws without it";
  EXPECT_EQ(form->frame, kFrames);
  EXPECT_GE(form->drawsChecked, kFrames - 1);
  EXPECT_EQ(form->drawsBeforeTheServerRead, 0) << "of " << form->drawsChecked << " frames drawn";
}

}  // namespace
