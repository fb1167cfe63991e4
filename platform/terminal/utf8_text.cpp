/*
 * Steps through UTF-8 text and adds up columns: DisplayColumns moves on by the length
 * NextCharacter gives and asks IsWide about the code point.
 */
#include "platform/terminal/utf8_text.h"

namespace platform::terminal {

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

std::pair<char32_t, std::size_t> NextCharacter(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text is taken one byte at a time.
  if (at + length > text.size()) length = 1;
  // The shift leaves the lead byte's payload: for E2 82 AC, 0x7F >> 3 is 0x0F, giving 2, then
  // 0x82, then 0x20AC.
  char32_t c = length == 1 ? char32_t{lead} : static_cast<char32_t>(lead & (0x7F >> length));
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return {c, length};
}

int DisplayColumns(std::string_view utf8) {
  int columns = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto [c, length] = NextCharacter(utf8, at);
    columns += IsWide(c) ? 2 : 1;
    at += length;
  }
  return columns;
}

}  // namespace platform::terminal
