#pragma once

// Recording stand-ins for the window system and GDI+, for unit tests of the
// windows. A test executable links the `standins` library instead of the
// platform backend and our GDI+: every call a window makes is recorded, in
// order, as one line of text, and the results are scripted.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "emberlux/GDIPlusAPI.h"
#include "platform/form.h"
#include "platform/system.h"

// The stand-in window: a fake window with a settable client size.
struct platform::Form::Impl {
  int clientWidth = 494;
  int clientHeight = 368;
  bool created = false;
  bool loaded = false;
  bool shown = false;
  bool unloadRaised = false;
  // Never dereferenced: only their addresses serve as the window's handles.
  char windowTag = 0;
  char deviceContextTag = 0;
};

namespace standins {

// What Run delivers to the form after loading it, in order.
// Resize: the client area becomes resizeWidth x resizeHeight, then
// Form_Resize.
enum class Event { Tick, Click, DblClick, KeyDown, Resize };

// A bitmap made by the stand-in GdipCreateBitmapFromGraphics. Its rows lie
// `Stride` bytes apart inside one buffer with guard bytes before the first
// and after the last row; the bytes between 4 * width and the stride, and the
// guards, hold kGuardByte.
inline constexpr std::byte kGuardByte{0xA5};
inline constexpr std::size_t kGuardBytes = 256;

struct Bitmap {
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  std::vector<std::byte> storage;  // guard, rows, guard
  bool locked = false;
  std::string name;

  std::byte* Scan0() { return storage.data() + kGuardBytes; }
  std::uint32_t Pixel(int x, int y) const;
  // Whether every guard and padding byte still holds kGuardByte.
  bool GuardsIntact() const;
  // The W x H pixels, rows packed.
  std::vector<std::uint32_t> Pixels() const;
};

struct Script {
  // Client size given to forms created from now on.
  int clientWidth = 494;
  int clientHeight = 368;

  // GetTickCount hands these out in order, then `tickWhenEmpty`.
  std::deque<DWORD> ticks;
  DWORD tickWhenEmpty = 1000;

  GDIPlusAPI::GpStatus startupStatus = GDIPlusAPI::Ok;
  ULONG_PTR token = 0x5EED;

  // Bytes added to 4 * width for the row stride of bitmaps created from now on.
  int extraStrideBytes = 0;
  // A failing lock returns this status. When `poisonFailedLock` is set it
  // also fills the lock data with a whole-bitmap lock of a separate guarded
  // buffer, which a caller that ignores the status would then write into.
  GDIPlusAPI::GpStatus lockStatus = GDIPlusAPI::Ok;
  bool poisonFailedLock = true;
  // A successful lock that reports less than it was asked for.
  std::optional<std::uint32_t> lockReportsWidth;
  std::optional<std::uint32_t> lockReportsHeight;
  bool lockReportsNullScan0 = false;

  // Runs while the message box is "open", before it returns.
  std::function<void()> whileMessageBoxOpen;
  int messageBoxResult = IDOK;

  // What Run delivers after loading; when they run out the window is closed.
  std::vector<Event> events;
  int keyCode = 0x51;  // the key of a KeyDown event
  int resizeWidth = 0;  // the size a Resize event gives
  int resizeHeight = 0;
};

struct DibDraw {
  HDC hdc = nullptr;
  int xDest = 0;
  int yDest = 0;
  DWORD width = 0;
  DWORD height = 0;
  int xSrc = 0;
  int ySrc = 0;
  UINT startScan = 0;
  UINT scanLines = 0;
  BITMAPINFOHEADER header{};
  UINT colorUse = 0;
  // biWidth x |biHeight| pixels copied from the bits, rows as in memory.
  std::vector<std::uint32_t> pixels;
};

struct MessageBoxShown {
  HWND hwnd = nullptr;
  std::wstring text;
  std::wstring caption;
  UINT type = 0;
};

// Clears every record, the script, the bitmaps and the GDI+ state.
void Reset();
Script& GetScript();

// Every recorded call, e.g. "GdipDrawImageRect(graphics1, bitmap1, 0, 0, 494, 368)".
const std::vector<std::string>& Calls();
void ClearCalls();

const std::vector<DibDraw>& DibDraws();
const std::vector<MessageBoxShown>& MessageBoxes();
const std::vector<std::wstring>& Captions();

// Bitmaps by creation order (1 = the first); nullptr when there is none.
Bitmap* BitmapNumber(int number);
// The W x H pixels of the bitmap at each GdipDrawImageRect, rows packed.
const std::vector<std::vector<std::uint32_t>>& DrawnFrames();
// The buffer a poisoned failed lock handed out: unchanged unless written.
const Bitmap* PoisonBuffer();
// Whether GDI+ is started (between a successful GdiplusStartup and its shut-down).
bool GdiplusRunning();

// Whether a stand-in call is in progress on this thread (a test that counts
// a window's allocations leaves out those the stand-ins make for records).
bool InStandinCall();

// Creates the form's window and raises Form_Load, as Run does, without
// delivering any event afterwards.
void Load(platform::Form& form);

}  // namespace standins
