// The recording GDI+ of the stand-ins. Every flat function records its
// arguments; handles are looked up, never followed, so a wrong one shows up
// in the record as "unknown". Results follow the script.

#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/standins/state.h"

using namespace GDIPlusAPI;
using standins::detail::Get;
using standins::detail::Name;
using standins::detail::Record;

namespace {

// %g keeps six significant digits and drops trailing zeros: 494.0 becomes "494" and 0.5 stays
// "0.5", but 1234567 becomes "1.23457e+06".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The longest result is "0x" with eight digits and the terminator, 11 characters, which fits the
// buffer.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// "{x, y, width, height}", or "null". Built by appending, front to back.
std::string Area(const Rect* rect) {
  if (rect == nullptr) {
    return "null";
  }
  std::string text = "{";
  for (const std::int32_t value : {rect->X, rect->Y, rect->Width, rect->Height}) {
    // Only the brace is there before the first value, so a longer text means a separator is due.
    // {0, 0, 494, 368} takes three separators.
    if (text.size() > 1) {
      text += ", ";
    }
    text += std::to_string(value);
  }
  text += '}';
  return text;
}

// The script's token is recorded by name, so expected records need not know its value; another one
// shows its number, as in "token?7".
std::string Token(ULONG_PTR token) {
  return token == Get().script.token ? "token" : "token?" + std::to_string(token);
}

standins::detail::BitmapObject* FindBitmap(const void* handle) {
  for (const auto& b : Get().bitmaps) {
    // The comparison is on the GpImage address, the form in which the image functions receive the
    // handle. Disposed bitmaps are found as well, because `bitmaps` keeps its objects until Reset.
    if (static_cast<const GpImage*>(b.get()) == handle) {
      return b.get();
    }
  }
  return nullptr;
}

bool Live(const void* handle) {
  const auto& live = Get().live;
  // Looked up with find, since operator[] would add an entry for each unknown handle. Null and
  // unknown handles count as not live, as do released ones, whose entry is false.
  const auto found = live.find(handle);
  return found != live.end() && found->second;
}

}  // namespace

extern "C" {

GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  const standins::detail::StandinCall inStandin;
  std::string call = "GdiplusStartup(";
  if (input == nullptr) {
    call += "input null";
  } else {
    call += "input{" + std::to_string(input->GdiplusVersion) + ", " +
            (input->DebugEventCallback == nullptr ? "null" : "callback") + ", " +
            std::to_string(input->SuppressBackgroundThread) + ", " + std::to_string(input->SuppressExternalCodecs) +
            "}";
  }
  call += output == nullptr ? ", output null)" : ", output)";
  Record(call);
  auto& state = Get();
  // A scripted failure leaves both `*token` and `gdiplusRunning` as they were. The call itself is
  // already in the record.
  if (state.script.startupStatus != Ok) {
    return state.script.startupStatus;
  }
  if (token != nullptr) {
    *token = state.script.token;
  }
  state.gdiplusRunning = true;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  const standins::detail::StandinCall inStandin;
  Record("GdiplusShutdown(" + Token(token) + ")");
  // A wrong token is recorded but does not stop GDI+, so GdiplusRunning() stays true and a test
  // can notice.
  if (token == Get().script.token) {
    Get().gdiplusRunning = false;
  }
}

GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  const standins::detail::StandinCall inStandin;
  Record("GdipCreateFromHDC(" + Name(hdc) + ")");
  auto& state = Get();
  auto created = std::make_unique<standins::detail::Graphics>();
  // Released objects stay in the vector, so a number is not reused before Reset: after graphics1
  // is deleted, the next one is still graphics2.
  created->name = "graphics" + std::to_string(state.graphics.size() + 1);
  state.live[created.get()] = true;
  if (graphics != nullptr) {
    *graphics = created.get();
  }
  // Moved in last, because the move empties `created`. The object itself does not move, so the
  // pointer already handed out and used as the key in `live` stays valid.
  state.graphics.push_back(std::move(created));
  return Ok;
}

GpStatus GdipCreateBitmapFromGraphics(std::int32_t width, std::int32_t height, GpGraphics* target,
                                      GpBitmap** bitmap) {
  const standins::detail::StandinCall inStandin;
  Record("GdipCreateBitmapFromGraphics(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
         Name(target) + ")");
  auto& state = Get();
  // An empty or negative size creates nothing: `*bitmap` is not written and no bitmap number is
  // used up, though the call is recorded.
  if (width <= 0 || height <= 0) {
    return InvalidParameter;
  }
  auto created = std::make_unique<standins::detail::BitmapObject>();
  created->bitmap.name = "bitmap" + std::to_string(state.bitmaps.size() + 1);
  // A width of 494 with 8 extra bytes gives a stride of 4 * 494 + 8 = 1984, so a caller that
  // assumes packed rows of 1976 bytes runs into the padding and the guard check sees it.
  standins::detail::AllocateBitmap(created->bitmap, width, height, 4 * std::ptrdiff_t{width} + state.script.extraStrideBytes);
  // Keyed by the GpImage address, because GdipDisposeImage looks the handle up through that type.
  state.live[static_cast<GpImage*>(created.get())] = true;
  if (bitmap != nullptr) {
    *bitmap = created.get();
  }
  state.bitmaps.push_back(std::move(created));
  return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, std::uint32_t* width) {
  const standins::detail::StandinCall inStandin;
  Record("GdipGetImageWidth(" + Name(image) + ")");
  auto* found = FindBitmap(image);
  if (found == nullptr || width == nullptr) {
    return InvalidParameter;
  }
  *width = static_cast<std::uint32_t>(found->bitmap.width);
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, std::uint32_t* height) {
  const standins::detail::StandinCall inStandin;
  Record("GdipGetImageHeight(" + Name(image) + ")");
  auto* found = FindBitmap(image);
  if (found == nullptr || height == nullptr) {
    return InvalidParameter;
  }
  *height = static_cast<std::uint32_t>(found->bitmap.height);
  return Ok;
}

GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, std::uint32_t flags, PixelFormat format,
                            BitmapData* lockedData) {
  const standins::detail::StandinCall inStandin;
  Record("GdipBitmapLockBits(" + Name(bitmap) + ", " + Area(rect) + ", " + std::to_string(flags) + ", " +
         Hex(static_cast<std::uint32_t>(format)) + ")");
  auto& state = Get();
  auto* found = FindBitmap(bitmap);
  if (found == nullptr || lockedData == nullptr) {
    return InvalidParameter;
  }
  standins::Bitmap& target = found->bitmap;
  // A failed lock leaves `locked` false and `lastLockData` unchanged, so an unlock that follows it
  // on an unlocked bitmap gets WrongState. Without poisoning, the caller's lock data also keeps
  // whatever it held.
  if (state.script.lockStatus != Ok) {
    if (state.script.poisonFailedLock) {
      state.poison = std::make_unique<standins::Bitmap>();
      // The copy has the bitmap's own size and stride, so writes meant for the bitmap land at the
      // same offsets here. Each poisoned failure replaces the buffer of the one before, and
      // earlier Scan0 pointers end with it.
      standins::detail::AllocateBitmap(*state.poison, target.width, target.height, target.stride);
      *lockedData = BitmapData{static_cast<std::uint32_t>(target.width), static_cast<std::uint32_t>(target.height),
                               static_cast<std::int32_t>(target.stride), format, state.poison->Scan0(), 0};
    }
    return state.script.lockStatus;
  }
  target.locked = true;
  // Kept only to be compared with the address given to the unlock; it is not followed.
  state.lastLockData = lockedData;
  // The scripted size replaces only what is reported. With lockReportsWidth at 100, a 494 pixel
  // wide bitmap reports Width 100 while its stride stays that of the full row. `rect` plays no
  // part in the result, only in the record.
  lockedData->Width = state.script.lockReportsWidth.value_or(static_cast<std::uint32_t>(target.width));
  lockedData->Height = state.script.lockReportsHeight.value_or(static_cast<std::uint32_t>(target.height));
  lockedData->Stride = static_cast<std::int32_t>(target.stride);
  lockedData->PixelFormat = format;
  lockedData->Scan0 = state.script.lockReportsNullScan0 ? nullptr : target.Scan0();
  lockedData->Reserved = 0;
  return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedData) {
  const standins::detail::StandinCall inStandin;
  auto& state = Get();
  // Null is tested first because `lastLockData` is itself null until a lock succeeds; the other
  // way round, a null argument would then be recorded as "lockdata".
  const std::string data = lockedData == nullptr              ? "null"
                           : lockedData == state.lastLockData ? "lockdata"
                                                              : "otherdata";
  Record("GdipBitmapUnlockBits(" + Name(bitmap) + ", " + data + ")");
  auto* found = FindBitmap(bitmap);
  // Unlocking twice, or unlocking after a failed lock of an unlocked bitmap, ends here, as does an
  // unknown handle.
  if (found == nullptr || !found->bitmap.locked) {
    return WrongState;
  }
  found->bitmap.locked = false;
  return Ok;
}

GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float width, float height) {
  const standins::detail::StandinCall inStandin;
  Record("GdipDrawImageRect(" + Name(graphics) + ", " + Name(image) + ", " + Number(static_cast<double>(x)) + ", " +
         Number(static_cast<double>(y)) + ", " + Number(static_cast<double>(width)) + ", " +
         Number(static_cast<double>(height)) + ")");
  auto* found = FindBitmap(image);
  if (found == nullptr || !Live(graphics)) {
    return InvalidParameter;
  }
  // Drawing between lock and unlock gives ObjectBusy and stores no frame, so a window that forgets
  // to unlock shows up as a missing entry in DrawnFrames().
  if (found->bitmap.locked) {
    return ObjectBusy;
  }
  // Pixels() returns a packed copy, so later writes to the bitmap leave the stored frame as it was
  // drawn.
  Get().drawnFrames.push_back(found->bitmap.Pixels());
  return Ok;
}

GpStatus GdipDisposeImage(GpImage* image) {
  const standins::detail::StandinCall inStandin;
  Record("GdipDisposeImage(" + Name(image) + ")");
  if (!Live(image)) {
    return InvalidParameter;
  }
  // The entry is set to false, not erased, and the object stays in `bitmaps`. A second disposal
  // therefore gets InvalidParameter, while tests can still read the pixels through BitmapNumber().
  Get().live[image] = false;
  return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  const standins::detail::StandinCall inStandin;
  Record("GdipDeleteGraphics(" + Name(graphics) + ")");
  if (!Live(graphics)) {
    return InvalidParameter;
  }
  // Later draws to this graphics fail the Live() test in GdipDrawImageRect, and a second deletion
  // fails the one above.
  Get().live[graphics] = false;
  return Ok;
}

}  // extern "C"
