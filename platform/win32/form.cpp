// The form runtime on user32: one top-level window per form, created hidden,
// whose messages become the form's events.

#include <string>
#include <utility>

#include "platform/activity_rule.h"
#include "platform/click_rule.h"
#include "platform/form.h"
#include "platform/twips.h"
#include "platform/win32/window_style.h"

namespace platform {

namespace {

constexpr UINT_PTR kTimer1Id = 1;
// The executable's icon group that a form with an icon shows.
constexpr WORD kFormIconResource = 1;

LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

struct Form::Impl {
  std::wstring className;
  ATOM windowClass = 0;
  win32::BackgroundBrush background;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HWND owner = nullptr;  // hidden owner that keeps the window out of the taskbar
  HWND window = nullptr;
  HDC deviceContext = nullptr;
  bool unloaded = false;
  bool timerRunning = false;
  ClickRule clicks;
  ActivityRule activity;
  HWND host = nullptr;  // Placement::Host: the parent window
  // The client size the form last knew (-1 until loaded): a change raises
  // Form_Resize.
  int knownWidth = -1;
  int knownHeight = -1;

  bool Create(Form& form);
  void HandleButtonUp(Form& form, LPARAM lParam);
  // Handles `message` as activity when the form ends on activity; true when
  // it unloaded the form.
  bool EndsOnActivity(Form& form, UINT message);
  // Placement::Host: follows the host's client size; unloads the form once
  // the host has gone.
  void FollowHost(Form& form);
};

namespace {

std::wstring NextClassName() {
  static unsigned counter = 0;
  return L"FireForm" + std::to_wstring(++counter);
}

HICON LoadFormIcon(int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kFormIconResource), IMAGE_ICON,
                                       size, size, LR_DEFAULTCOLOR));
}

int DesktopDotsPerInch(int capability) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, capability);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  Form::Impl& impl = form->GetImpl();

  if (form->Properties().endOnActivity && impl.EndsOnActivity(*form, message)) return 0;
  switch (message) {
    case WM_TIMER:
      if (wParam == kTimer1Id && impl.timerRunning) {
        impl.FollowHost(*form);
        if (impl.timerRunning) form->Timer1_Timer();
      }
      return 0;
    case WM_SIZE:
      if (impl.knownWidth >= 0 && (LOWORD(lParam) != impl.knownWidth || HIWORD(lParam) != impl.knownHeight)) {
        impl.knownWidth = LOWORD(lParam);
        impl.knownHeight = HIWORD(lParam);
        form->Form_Resize();
      }
      return 0;
    case WM_SETCURSOR:
      if (form->Properties().pointerHidden && LOWORD(lParam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The release is seen wherever the pointer goes.
      SetCapture(window);
      if (impl.clicks.Press(message == WM_LBUTTONDBLCLK)) form->Form_DblClick();
      return 0;
    case WM_LBUTTONUP:
      impl.HandleButtonUp(*form, lParam);
      return 0;
    case WM_KILLFOCUS:
      impl.clicks.FocusLost();
      break;
    case WM_KEYDOWN:
      form->Form_KeyDown(static_cast<int>(wParam));
      return 0;
    case WM_CLOSE:
      form->Unload();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      impl.window = nullptr;
      impl.deviceContext = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  // Everything else, erasing the background with the class brush included,
  // is the system's default.
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool Form::Impl::EndsOnActivity(Form& form, UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
      break;
    case WM_MOUSEMOVE: {
      POINT at{};
      if (GetCursorPos(&at) == 0 || !activity.PointerAt(at.x, at.y)) return false;
      break;
    }
    default:
      return false;
  }
  form.Unload();
  return true;
}

void Form::Impl::FollowHost(Form& form) {
  if (host == nullptr || window == nullptr) return;
  if (IsWindow(host) == 0) {
    form.Unload();
    return;
  }
  RECT client{};
  GetClientRect(host, &client);
  RECT own{};
  GetClientRect(window, &own);
  if (client.right != own.right || client.bottom != own.bottom) {
    MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
  }
}

void Form::Impl::HandleButtonUp(Form& form, LPARAM lParam) {
  if (GetCapture() == window) ReleaseCapture();
  bool over = false;
  if (window != nullptr) {
    const POINT at{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                   static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
    RECT client{};
    GetClientRect(window, &client);
    over = PtInRect(&client, at) != 0;
  }
  if (clicks.Release(over)) form.Form_Click();
}

bool Form::Impl::Create(Form& form) {
  const FormProperties& properties = form.Properties();
  HINSTANCE instance = GetModuleHandleW(nullptr);

  background = win32::BrushFor(properties.backColor);
  if (properties.icon != nullptr) {
    icon = LoadFormIcon(GetSystemMetrics(SM_CXICON));
    smallIcon = LoadFormIcon(GetSystemMetrics(SM_CXSMICON));
  }
  className = NextClassName();
  WNDCLASSEXW windowClassInfo{};
  windowClassInfo.cbSize = sizeof windowClassInfo;
  // Its own device context, the same for the window's life, and double-clicks.
  windowClassInfo.style = CS_OWNDC | CS_DBLCLKS;
  windowClassInfo.lpfnWndProc = FormWindowProc;
  windowClassInfo.hInstance = instance;
  windowClassInfo.hIcon = icon;
  windowClassInfo.hIconSm = smallIcon;
  // IDC_ARROW, or none for a form that hides the pointer.
  windowClassInfo.hCursor = properties.pointerHidden ? nullptr : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClassInfo.hbrBackground = background.brush;
  windowClassInfo.lpszClassName = className.c_str();
  windowClass = RegisterClassExW(&windowClassInfo);
  if (windowClass == 0) return false;

  const win32::WindowStyle style = win32::StyleFor(properties);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int width = 0;
  int height = 0;
  if (properties.placement == Placement::FullScreen) {
    // The virtual screen: every monitor.
    x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  } else if (properties.placement == Placement::Host) {
    host = reinterpret_cast<HWND>(properties.hostWindow);
    if (IsWindow(host) == 0) return false;
    RECT client{};
    GetClientRect(host, &client);
    x = 0;
    y = 0;
    width = client.right;
    height = client.bottom;
  } else if (properties.placement == Placement::Desktop) {
    // Windows gives no program its desktop's own window to draw in.
    return false;
  } else {
    RECT frame{0, 0, TwipsToPixels(properties.clientWidthTwips, DesktopDotsPerInch(LOGPIXELSX)),
               TwipsToPixels(properties.clientHeightTwips, DesktopDotsPerInch(LOGPIXELSY))};
    AdjustWindowRectEx(&frame, style.style, FALSE, style.exStyle);
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    if (properties.centreOnScreen) {
      x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
  }

  if (host != nullptr) {
    owner = nullptr;
  } else if (!properties.showInTaskbar) {
    // An owned top-level window has no taskbar button of its own, and its
    // owner is never shown.
    owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  }
  window = CreateWindowExW(style.exStyle, className.c_str(), properties.caption.c_str(), style.style, x, y, width,
                           height, host != nullptr ? host : owner, nullptr, instance, &form);
  if (window == nullptr) return false;
  deviceContext = GetDC(window);
  return true;
}

Form::Form(FormProperties properties) : properties_(std::move(properties)), impl_(std::make_unique<Impl>()) {}

Form::~Form() {
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
  if (impl_->owner != nullptr) DestroyWindow(impl_->owner);
  if (impl_->windowClass != 0) UnregisterClassW(impl_->className.c_str(), GetModuleHandleW(nullptr));
  if (impl_->background.owned) DeleteObject(impl_->background.brush);
  if (impl_->icon != nullptr) DestroyIcon(impl_->icon);
  if (impl_->smallIcon != nullptr) DestroyIcon(impl_->smallIcon);
}

int Form::ScaleWidth() const {
  RECT client{};
  if (impl_->window != nullptr) GetClientRect(impl_->window, &client);
  return client.right - client.left;
}

int Form::ScaleHeight() const {
  RECT client{};
  if (impl_->window != nullptr) GetClientRect(impl_->window, &client);
  return client.bottom - client.top;
}

HWND Form::hWnd() const { return impl_->window; }

HDC Form::hDC() const { return impl_->deviceContext; }

void Form::Show() {
  if (!IsLoaded() || IsWindowVisible(impl_->window)) return;
  ShowWindow(impl_->window, SW_SHOWNORMAL);
  // Keys reach a full-screen form at once.
  if (properties_.placement == Placement::FullScreen) SetForegroundWindow(impl_->window);
  UpdateWindow(impl_->window);
}

void Form::Unload() {
  if (!IsLoaded()) return;
  impl_->unloaded = true;
  Form_Unload();
  if (impl_->timerRunning) {
    KillTimer(impl_->window, kTimer1Id);
    impl_->timerRunning = false;
  }
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
  if (impl_->owner != nullptr) {
    DestroyWindow(impl_->owner);
    impl_->owner = nullptr;
  }
}

bool Form::IsLoaded() const { return impl_->window != nullptr && !impl_->unloaded; }

int Run(Form& form) {
  // Sizes in twips become pixels at the desktop's real DPI, not at the 96 DPI
  // that the system would otherwise pretend and then stretch.
  SetProcessDPIAware();
  Form::Impl& impl = form.GetImpl();
  if (!impl.Create(form)) return 1;

  form.Form_Load();
  if (form.IsLoaded()) {
    RECT client{};
    GetClientRect(impl.window, &client);
    impl.knownWidth = client.right;
    impl.knownHeight = client.bottom;
    form.Show();
    if (form.Properties().endOnActivity) {
      // Where the pointer is now is where later motion is measured from.
      POINT at{};
      if (GetCursorPos(&at) != 0) impl.activity.PointerAt(at.x, at.y);
    }
    if (form.Properties().timer1Interval > 0) {
      impl.timerRunning = SetTimer(impl.window, kTimer1Id, form.Properties().timer1Interval, nullptr) != 0;
    }
  }

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace platform
