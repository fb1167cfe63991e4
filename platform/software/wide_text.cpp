/*
 * Takes each wide character as one code point, swaps invalid ones for a replacement and appends
 * the result as one to four UTF-8 bytes.
 */
#include "platform/software/wide_text.h"

#include <cstdint>

namespace platform::software {

namespace {

void Append(std::string& out, std::uint32_t code) {
  const auto byte = [&out](std::uint32_t value) { out.push_back(static_cast<char>(static_cast<unsigned char>(value))); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    // U+00E9 gives 0xC3 0xA9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    byte(0xC0 | code >> 6);
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | code >> 12);
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | code >> 18);
    byte(0x80 | (code >> 12 & 0x3F));
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == 4, "wide strings are UTF-32 on this platform");
  std::string out;
  // Exact for pure ASCII; other text needs more bytes and may reallocate.
  out.reserve(text.size());
  for (const wchar_t ch : text) {
    auto code = static_cast<std::uint32_t>(ch);
    // A negative wchar_t became a huge unsigned value above, so the upper bound catches it too.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      code = 0xFFFD;
    }
    Append(out, code);
  }
  return out;
}

}  // namespace platform::software
