#include "platform/win32/window_style.h"

namespace platform::win32 {

WindowStyle StyleFor(const FormProperties& properties) {
  WindowStyle result;
  if (properties.placement == Placement::FullScreen) {
    // No frame, above every window that is not topmost itself.
    result.style = WS_POPUP | WS_CLIPCHILDREN;
    result.exStyle = WS_EX_TOPMOST;
    if (properties.showInTaskbar) result.exStyle |= WS_EX_APPWINDOW;
    return result;
  }
  if (properties.placement == Placement::Host) {
    result.style = WS_CHILD | WS_CLIPSIBLINGS;
    return result;
  }
  // Neither border style is resizable: a caption over a thin border, or over
  // a dialog frame.
  result.style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (properties.borderStyle == BorderStyle::FixedDialog) {
    result.exStyle |= WS_EX_DLGMODALFRAME;
  }
  result.exStyle |= WS_EX_WINDOWEDGE;
  if (properties.controlBox) {
    result.style |= WS_SYSMENU;
    if (properties.minButton) result.style |= WS_MINIMIZEBOX;
    if (properties.maxButton) result.style |= WS_MAXIMIZEBOX;
  }
  // A window left out of the taskbar gets a hidden owner instead (see
  // form.cpp), which keeps its normal frame and caption buttons.
  if (properties.showInTaskbar) result.exStyle |= WS_EX_APPWINDOW;
  return result;
}

BackgroundBrush BrushFor(std::uint32_t oleColour) {
  constexpr std::uint32_t systemColourFlag = 0x80000000u;
  if ((oleColour & systemColourFlag) != 0) {
    return {GetSysColorBrush(static_cast<int>(oleColour & 0xFFu)), false};
  }
  // Below the flag an OLE colour is a COLORREF: 0x00BBGGRR.
  return {CreateSolidBrush(static_cast<COLORREF>(oleColour & 0x00FFFFFFu)), true};
}

}  // namespace platform::win32
