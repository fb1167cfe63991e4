#pragma once

// The stand-ins' shared state, behind the public interface in standins.h.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/standins/standins.h"

namespace standins::detail {

struct Graphics : GDIPlusAPI::GpGraphics {
  std::string name;
};

struct BitmapObject : GDIPlusAPI::GpBitmap {
  Bitmap bitmap;
};

struct State {
  Script script;
  std::vector<std::string> calls;
  std::vector<DibDraw> dibDraws;
  std::vector<MessageBoxShown> messageBoxes;
  std::vector<std::wstring> captions;
  std::vector<std::vector<std::uint32_t>> drawnFrames;

  bool gdiplusRunning = false;
  // Objects are kept until Reset, so a handle the window still holds never
  // dangles; `live` says which ones have not been released.
  std::vector<std::unique_ptr<Graphics>> graphics;
  std::vector<std::unique_ptr<BitmapObject>> bitmaps;
  std::map<const void*, bool> live;
  std::unique_ptr<Bitmap> poison;
  const GDIPlusAPI::BitmapData* lastLockData = nullptr;

  // The forms' fake handles, by address.
  std::map<const void*, std::string> windowNames;
};

State& Get();

// Marks a stand-in call in progress on this thread for as long as it lives:
// what the stand-ins allocate for their records is not the window's.
class StandinCall {
 public:
  StandinCall();
  ~StandinCall();
  StandinCall(const StandinCall&) = delete;
  StandinCall& operator=(const StandinCall&) = delete;
};
void Record(std::string call);

// Names for recorded arguments; unknown pointers are named, never followed.
std::string Name(const void* handle);
std::string Narrow(const std::wstring& text);
// Fills a bitmap's buffer: zero pixels, guard bytes around and between rows.
void AllocateBitmap(Bitmap& bitmap, int width, int height, std::ptrdiff_t stride);

}  // namespace standins::detail
