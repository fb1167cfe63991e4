#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/system.h"

namespace platform {

enum class BorderStyle {
  FixedSingle,  // thin fixed border
  FixedDialog,  // dialog frame
};

// A window icon as 32-bit pixels, rows top to bottom, 0xAARRGGBB. Backends
// that draw icons from pixels use it; the Win32 backend loads the
// executable's icon resource 1, made from the same image.
struct FormIcon {
  int width = 0;
  int height = 0;
  const std::uint32_t* argb = nullptr;
};

// Where a form's client area is.
enum class Placement {
  Window,      // a window of its own, of the design size
  FullScreen,  // a window of its own over the whole screen (every monitor), on top, without a frame
  Host,        // the whole client area of another program's window, `hostWindow`; the form
               // follows its size and ends when it goes away
  Desktop,     // the desktop's own window (X11: the root window), as a host
};

// What a window is at design time. Sizes are in twips (1/1440 inch) and are
// converted to pixels at the desktop's logical DPI.
struct FormProperties {
  std::wstring caption;
  int clientWidthTwips = 7410;
  int clientHeightTwips = 5520;
  BorderStyle borderStyle = BorderStyle::FixedSingle;
  bool controlBox = true;  // system menu and close button
  bool minButton = false;
  bool maxButton = false;
  // OLE colour: 0x00BBGGRR, or 0x800000nn for system colour nn.
  std::uint32_t backColor = 0x00000000;
  bool showInTaskbar = true;
  bool centreOnScreen = true;
  const FormIcon* icon = nullptr;  // none: the window has no icon of its own
  unsigned timer1Interval = 25;    // milliseconds
  Placement placement = Placement::Window;
  // Placement::Host: the host window as the system names it (an X window
  // id; an HWND's value).
  std::uintptr_t hostWindow = 0;
  // Any key, any mouse button, or the pointer moving away from where it was
  // first seen (platform/activity_rule.h) unloads the form.
  bool endOnActivity = false;
  // The pointer is not shown over the client area.
  bool pointerHidden = false;
};

// A top-level window with the events of a form. Handlers run on the one
// user-interface thread, one at a time. The backend chosen by FIRE_PLATFORM
// defines its members: platform/win32/form.cpp, or for SDL and the web
// platform/software/form_members.h with platform/sdl/form_sdl.cpp or
// platform/web/form_web.cpp; the tests' stand-ins define them in
// tests/standins/form_standin.cpp.
class Form {
 public:
  explicit Form(FormProperties properties);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  virtual void Form_Load() {}
  virtual void Form_Click() {}
  virtual void Form_DblClick() {}
  virtual void Form_KeyDown(int /*keyCode*/) {}
  virtual void Form_Unload() {}
  // The client area's size has changed (a host window was resized);
  // ScaleWidth and ScaleHeight give the new size.
  virtual void Form_Resize() {}
  virtual void Timer1_Timer() {}

  const FormProperties& Properties() const { return properties_; }

  // Client area in pixels.
  int ScaleWidth() const;
  int ScaleHeight() const;
  HWND hWnd() const;
  // The window's own device context: the same handle for the window's life.
  HDC hDC() const;

  void Show();
  // Raises Form_Unload (once), stops Timer1 and destroys the window; the
  // message loop ends when the current handler returns.
  void Unload();
  bool IsLoaded() const;

  struct Impl;
  Impl& GetImpl() const { return *impl_; }

 private:
  FormProperties properties_;
  std::unique_ptr<Impl> impl_;
};

// Creates the form's window hidden, raises Form_Load, shows the window unless
// Load unloaded it, starts Timer1 and runs the message loop until the form is
// unloaded. Returns the program's exit status.
int Run(Form& form);

}  // namespace platform
