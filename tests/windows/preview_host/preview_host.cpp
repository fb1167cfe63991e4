// A stand-in for the screen-saver dialog's preview: a window with a client
// area of 152 x 112 pixels that starts a screen saver inside it.
//   preview_host.exe SAVER ARGUMENT_FORM
// runs "SAVER /p HWND", "SAVER /p:HWND" or "SAVER -P HWND" as ARGUMENT_FORM
// (space, colon, dash) says, or the configure box owned by its window,
// "SAVER /c:HWND" or "SAVER /c HWND" (configure-colon, configure-space). For
// a preview it checks through the system what a preview
// must be: one visible child window whose client area is the host's. (Wine
// does not show a child's drawing when the child belongs to another process,
// so its picture cannot be checked there.) When the window is closed it is
// destroyed; the host then waits up to 5 s for the saver to end and exits
// with the saver's exit status, or with 99 (after ending it) when it did not
// end; 90 when no child window appeared within 10 s of the start, 91 when
// it was still not visible, or its client area another size, by then; 92
// when, after the host's client area was then made 200 x 150, the child did
// not follow within 5 s.

#include <windows.h>

#include <string>

namespace {

constexpr int kClientWidth = 152;
constexpr int kClientHeight = 112;
constexpr int kResizedWidth = 200;
constexpr int kResizedHeight = 150;
constexpr UINT_PTR kCheckTimer = 1;
constexpr int kChecksBeforeGivingUp = 200;  // every 50 ms: 10 s
constexpr int kResizeChecksBeforeGivingUp = 100;  // 5 s

// What the checks found: 0 once the child was right, else 90, 91 or 92.
DWORD childProblem = 90;
int checks = 0;
bool resized = false;

void ResizeClient(HWND window, int width, int height) {
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Until the child is right or the checks run out: the saver makes its child
// hidden and shows it once loaded.
void CheckChild(HWND window) {
  HWND child = GetWindow(window, GW_CHILD);
  if (child != nullptr) {
    RECT own{};
    RECT childClient{};
    GetClientRect(window, &own);
    GetClientRect(child, &childClient);
    const bool right = IsWindowVisible(child) != 0 && childClient.right == own.right &&
                       childClient.bottom == own.bottom && GetParent(child) == window;
    if (!resized) {
      childProblem = right ? 0 : 91;
      if (right) {
        // Then the host changes size, as a dialog's preview may.
        resized = true;
        checks = 0;
        childProblem = 92;
        ResizeClient(window, kResizedWidth, kResizedHeight);
      }
    } else if (right) {
      childProblem = 0;
      KillTimer(window, kCheckTimer);
      return;
    }
  }
  if (++checks >= (resized ? kResizeChecksBeforeGivingUp : kChecksBeforeGivingUp)) KillTimer(window, kCheckTimer);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kCheckTimer) {
    CheckChild(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 3) return 2;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  windowClass.lpszClassName = L"PreviewHost";
  if (RegisterClassW(&windowClass) == 0) return 3;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(0, L"PreviewHost", L"Preview host", style, 100, 100, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 3;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  const std::wstring handle = std::to_wstring(reinterpret_cast<UINT_PTR>(window));
  const std::wstring form = argv[2];
  std::wstring arguments = form == L"colon" ? L"/p:" + handle : form == L"dash" ? L"-P " + handle : L"/p " + handle;
  if (form == L"configure-colon" || form == L"configure-space") {
    arguments = (form == L"configure-colon" ? L"/c:" : L"/c ") + handle;
    childProblem = 0;  // no child: the box is a window of its own, owned by this one
  } else {
    SetTimer(window, kCheckTimer, 50, nullptr);
  }
  std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION saver{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver) ==
      0) {
    return 4;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DWORD status = 99;
  if (WaitForSingleObject(saver.hProcess, 5000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(saver.hProcess, &status);
  } else {
    TerminateProcess(saver.hProcess, 99);
  }
  CloseHandle(saver.hThread);
  CloseHandle(saver.hProcess);
  return static_cast<int>(childProblem != 0 ? childProblem : status);
}
