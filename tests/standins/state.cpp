#include "tests/standins/state.h"

#include <cstdio>
#include <cstring>

namespace standins {
namespace detail {

State& Get() {
  static State state;
  return state;
}

namespace {
thread_local int standinCallDepth = 0;
}  // namespace

StandinCall::StandinCall() { ++standinCallDepth; }
StandinCall::~StandinCall() { --standinCallDepth; }

void Record(std::string call) { Get().calls.push_back(std::move(call)); }

std::string Name(const void* handle) {
  if (handle == nullptr) {
    return "null";
  }
  State& state = Get();
  // Windows are looked up by address in the map; graphics and bitmaps by walking their lists. The
  // handle is only compared, so a stray pointer is harmless and ends as "unknown".
  if (const auto window = state.windowNames.find(handle); window != state.windowNames.end()) {
    return window->second;
  }
  for (const auto& g : state.graphics) {
    if (g.get() == handle) {
      return g->name;
    }
  }
  for (const auto& b : state.bitmaps) {
    if (static_cast<const GDIPlusAPI::GpImage*>(b.get()) == handle) {
      return b->bitmap.name;
    }
  }
  return "unknown";
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out;
}

void AllocateBitmap(Bitmap& bitmap, int width, int height, std::ptrdiff_t stride) {
  bitmap.width = width;
  bitmap.height = height;
  bitmap.stride = stride;
  const auto rows = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  // The whole buffer starts as guard bytes. A 494 x 368 bitmap with stride 1976 takes 727168 bytes
  // of rows plus two guards of 256, 727680 in all.
  bitmap.storage.assign(kGuardBytes + rows + kGuardBytes, kGuardByte);
  for (int y = 0; y < height; ++y) {
    // Clears only the 4 * width pixel bytes of a row; clearing the full stride would wipe the
    // padding that GuardsIntact() checks.
    std::memset(bitmap.Scan0() + y * stride, 0, 4 * static_cast<std::size_t>(width));
  }
}

}  // namespace detail

std::uint32_t Bitmap::Pixel(int x, int y) const {
  std::uint32_t value = 0;
  // memcpy reads the four bytes without needing them aligned. x and y are not checked, so they
  // must lie inside the bitmap.
  std::memcpy(&value, storage.data() + kGuardBytes + y * stride + 4 * x, sizeof value);
  return value;
}

bool Bitmap::GuardsIntact() const {
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < storage.size(); ++i) {
    const bool before = i < kGuardBytes;
    const bool after = i >= storage.size() - kGuardBytes;
    // The guard tests come first, so the subtraction cannot wrap below zero. With width 3 and
    // stride 16, bytes 12 to 15 of each row are padding.
    const bool padding = !before && !after && (i - kGuardBytes) % static_cast<std::size_t>(stride) >= rowBytes;
    if ((before || after || padding) && storage[i] != kGuardByte) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint32_t> Bitmap::Pixels() const {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(Pixel(x, y));
    }
  }
  return pixels;
}

bool InStandinCall() { return detail::standinCallDepth > 0; }

void Reset() { detail::Get() = detail::State{}; }
Script& GetScript() { return detail::Get().script; }
const std::vector<std::string>& Calls() { return detail::Get().calls; }
void ClearCalls() { detail::Get().calls.clear(); }
const std::vector<DibDraw>& DibDraws() { return detail::Get().dibDraws; }
const std::vector<MessageBoxShown>& MessageBoxes() { return detail::Get().messageBoxes; }
const std::vector<std::wstring>& Captions() { return detail::Get().captions; }
const std::vector<std::vector<std::uint32_t>>& DrawnFrames() { return detail::Get().drawnFrames; }
const Bitmap* PoisonBuffer() { return detail::Get().poison.get(); }
bool GdiplusRunning() { return detail::Get().gdiplusRunning; }

Bitmap* BitmapNumber(int number) {
  auto& bitmaps = detail::Get().bitmaps;
  // Numbers start at 1, so with two bitmaps 1 and 2 are valid, while 0 and 3 give nullptr.
  if (number < 1 || static_cast<std::size_t>(number) > bitmaps.size()) {
    return nullptr;
  }
  return &bitmaps[static_cast<std::size_t>(number - 1)]->bitmap;
}

}  // namespace standins
