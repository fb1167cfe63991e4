#include "platform/terminal/cell_painter.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <cstring>

#include "platform/terminal/palette.h"

namespace platform::terminal {

namespace {

constexpr std::string_view kUpperHalf = "\xE2\x96\x80";  // U+2580 ▀
constexpr std::string_view kLowerHalf = "\xE2\x96\x84";  // U+2584 ▄
constexpr std::string_view kFullBlock = "\xE2\x96\x88";  // U+2588 █
constexpr std::size_t kCacheSize = 1024;

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

// The next character of UTF-8 text at `at`: its code point and length.
// A byte that starts no valid sequence counts as one character.
std::pair<char32_t, std::size_t> NextCharacter(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  char32_t c = length == 1 ? char32_t{lead} : static_cast<char32_t>(lead & (0x7F >> length));
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return {c, length};
}

}  // namespace

ColourMode ColourModeFor(const char* colorterm) {
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourMode::TrueColour;
  }
  return ColourMode::Palette256;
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

CellPainter::CellPainter(ColourMode mode, int columns, int rows, bool captionBar)
    : mode_(mode),
      columns_(columns > 0 ? columns : 0),
      rows_(rows > 0 ? rows : 0),
      captionBar_(captionBar),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)),
      cache_(mode == ColourMode::Palette256 ? kCacheSize : 0),
      slots_(1024) {}

void CellPainter::Invalidate() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  cleared_ = false;
  captionKnown_ = false;
  fg_ = bg_ = kUnknown;
  cursorColumn_ = cursorRow_ = -1;
}

std::int64_t CellPainter::TerminalColour(std::uint32_t pixel) {
  pixel &= 0x00FFFFFFu;
  if (mode_ == ColourMode::TrueColour) {
    return pixel;
  }
  CacheEntry& entry = cache_[(pixel * 2654435761u) >> 22 & (kCacheSize - 1)];
  if (entry.colour != pixel) {
    entry.colour = pixel;
    entry.index = NearestPaletteIndex(pixel);
  }
  return entry.index;
}

void CellPainter::AppendColour(bool foreground, std::int64_t colour, std::string& out) const {
  out.append(foreground ? "38;" : "48;");
  if (mode_ == ColourMode::Palette256) {
    out.append("5;");
    AppendNumber(out, colour);
    return;
  }
  out.append("2;");
  AppendNumber(out, colour >> 16 & 0xFF);
  out.push_back(';');
  AppendNumber(out, colour >> 8 & 0xFF);
  out.push_back(';');
  AppendNumber(out, colour & 0xFF);
}

void CellPainter::MoveTo(int column, int row, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  // A gap of a cell or two that the pen shows as they are: sending them
  // again is shorter than moving over them.
  if (row == cursorRow_ && cursorColumn_ >= 0 && column > cursorColumn_ && column - cursorColumn_ <= 2) {
    char again[8];
    std::size_t length = 0;
    for (int skipped = cursorColumn_; skipped < column && length < sizeof again; ++skipped) {
      const Cell& cell =
          cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(skipped)];
      if (cell.top == cell.bottom && cell.top == bg_) {
        again[length++] = ' ';
      } else if (cell.top == fg_ && cell.bottom == bg_ && length + 3 <= sizeof again) {
        for (const char c : kUpperHalf) again[length++] = c;
      } else if (cell.top == bg_ && cell.bottom == fg_ && length + 3 <= sizeof again) {
        for (const char c : kLowerHalf) again[length++] = c;
      } else {
        length = sizeof again;
      }
    }
    // "\x1b[nC" takes 4 bytes.
    if (length < 4) {
      out.append(again, length);
      cursorColumn_ = column;
      return;
    }
  }
  if (row == cursorRow_ && cursorColumn_ >= 0 && column > cursorColumn_ && column - cursorColumn_ < 100) {
    // Forward on the same row: CUF is shorter than a full position.
    out.append("\x1b[");
    AppendNumber(out, column - cursorColumn_);
    out.push_back('C');
  } else {
    out.append("\x1b[");
    AppendNumber(out, row + 1);
    out.push_back(';');
    AppendNumber(out, column + 1);
    out.push_back('H');
  }
  cursorColumn_ = column;
  cursorRow_ = row;
}

void CellPainter::PaintCell(int column, int row, Cell want, std::string& out) {
  MoveTo(column, row, out);
  // The glyph that shows the two colours with the pen as it is (a group's
  // cells all find one); else the pen is changed for "▀" or a space.
  const bool uniform = want.top == want.bottom;
  std::string_view glyph;
  std::int64_t fg = fg_;
  std::int64_t bg = bg_;
  if (uniform ? bg_ == want.top : (fg_ == want.top && bg_ == want.bottom)) {
    glyph = uniform ? std::string_view(" ") : kUpperHalf;
  } else if (uniform ? fg_ == want.top : (fg_ == want.bottom && bg_ == want.top)) {
    glyph = uniform ? kFullBlock : kLowerHalf;
  } else if (uniform) {
    glyph = " ";
    bg = want.top;
  } else {
    glyph = kUpperHalf;
    fg = want.top;
    bg = want.bottom;
  }
  SetPen(fg, bg, out);
  out.append(glyph);
  cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)] = want;
  // After the last column the cursor waits to wrap: where it is is not
  // worth relying on.
  cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
  if (cursorColumn_ < 0) cursorRow_ = -1;
}

void CellPainter::SetPen(std::int64_t fg, std::int64_t bg, std::string& out) {
  if (fg == fg_ && bg == bg_) return;
  out.append("\x1b[");
  if (fg != fg_) AppendColour(true, fg, out);
  if (fg != fg_ && bg != bg_) out.push_back(';');
  if (bg != bg_) AppendColour(false, bg, out);
  out.push_back('m');
  fg_ = fg;
  bg_ = bg;
}

namespace {

std::uint64_t PairKey(std::int64_t a, std::int64_t b) {
  return static_cast<std::uint64_t>(a + 2) << 32 ^ static_cast<std::uint64_t>(b + 2);
}

}  // namespace

CellPainter::Slot& CellPainter::SlotFor(std::uint64_t key) {
  // Open addressing, stamped with the paint the entry belongs to, so that
  // the table never needs clearing; small, to stay in the cache.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.stamp != stamp_ || slot.key == key) return slot;
  }
}

int CellPainter::GroupOf(std::int64_t a, std::int64_t b) {
  const std::uint64_t key = PairKey(a, b);
  Slot* slot = &SlotFor(key);
  if (slot->stamp == stamp_) return slot->group;
  if (2 * (groups_.size() + 1) > slots_.size()) {
    // Half full: twice the size, the groups so far entered again.
    slots_.assign(2 * slots_.size(), Slot{});
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      Slot& moved = SlotFor(PairKey(groups_[g].a, groups_[g].b));
      moved = Slot{PairKey(groups_[g].a, groups_[g].b), stamp_, static_cast<int>(g)};
    }
    slot = &SlotFor(key);
  }
  *slot = Slot{key, stamp_, static_cast<int>(groups_.size())};
  groups_.push_back(Group{a, b, -1, -1, false});
  return slot->group;
}

void CellPainter::PaintChanges(std::string& out) {
  // The changed cells grouped by the two colours they show, whichever way
  // up: one pen draws a group, and the cells of one colour all through
  // (with a space or "█"); a cursor move costs far less than a colour.
  ++stamp_;
  groups_.clear();
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    Cell want = changes_[i].want;
    const std::int64_t a = std::min(want.top, want.bottom);
    const std::int64_t b = std::max(want.top, want.bottom);
    Group& group = groups_[static_cast<std::size_t>(GroupOf(a, b))];
    if (group.last < 0) {
      group.first = static_cast<int>(i);
    } else {
      changes_[static_cast<std::size_t>(group.last)].next = static_cast<int>(i);
    }
    group.last = static_cast<int>(i);
  }
  // Pairs in order of their colours, so that the pen often keeps one; the
  // single colours after them.
  order_.clear();
  for (std::size_t g = 0; g < groups_.size(); ++g) order_.push_back(static_cast<int>(g));
  std::sort(order_.begin(), order_.end(), [&](int x, int y) {
    const Group& gx = groups_[static_cast<std::size_t>(x)];
    const Group& gy = groups_[static_cast<std::size_t>(y)];
    const bool ux = gx.a == gx.b;
    const bool uy = gy.a == gy.b;
    if (ux != uy) return uy;
    return gx.a != gy.a ? gx.a < gy.a : gx.b < gy.b;
  });
  const auto single = [&](std::int64_t colour) -> Group* {
    // The group of cells all of `colour`, if there is one.
    const Slot& slot = SlotFor(PairKey(colour, colour));
    return slot.stamp == stamp_ ? &groups_[static_cast<std::size_t>(slot.group)] : nullptr;
  };
  for (const int g : order_) {
    Group& group = groups_[static_cast<std::size_t>(g)];
    if (group.done) continue;
    group.done = true;
    Group* lists[3] = {&group, nullptr, nullptr};
    if (group.a != group.b) {
      // Whichever way up keeps more of the pen.
      if (fg_ == group.b || bg_ == group.a) {
        SetPen(group.b, group.a, out);
      } else {
        SetPen(group.a, group.b, out);
      }
      for (int k = 0; k < 2; ++k) {
        Group* same = single(k == 0 ? group.a : group.b);
        if (same != nullptr && !same->done) {
          same->done = true;
          lists[k + 1] = same;
        }
      }
    } else if (fg_ != group.a) {
      SetPen(fg_, group.a, out);
    }
    // The lists' cells merged in screen order, to move the cursor least.
    int at[3];
    for (int k = 0; k < 3; ++k) at[k] = lists[k] != nullptr ? lists[k]->first : -1;
    while (true) {
      int pick = -1;
      for (int k = 0; k < 3; ++k) {
        if (at[k] >= 0 && (pick < 0 || at[k] < at[pick])) pick = k;
      }
      if (pick < 0) break;
      const Change& change = changes_[static_cast<std::size_t>(at[pick])];
      PaintCell(change.column, change.row, change.want, out);
      at[pick] = change.next;
    }
  }
}

void CellPainter::PaintCaption(std::string_view caption, std::string& out) {
  if (captionKnown_ && caption == caption_) return;
  caption_.assign(caption);
  captionKnown_ = true;
  // The caption as far as it fits, padded to the width; reverse video, as
  // a title bar stands out from what is under it.
  std::string text;
  int used = 0;
  for (std::size_t at = 0; at < caption.size();) {
    const auto [c, length] = NextCharacter(caption, at);
    const int width = IsWide(c) ? 2 : 1;
    // Control characters would move the cursor: they show as spaces.
    if (used + width > columns_ - 1) break;
    if (c < 0x20 || c == 0x7F) {
      text.push_back(' ');
    } else {
      text.append(caption.substr(at, length));
    }
    used += width;
    at += length;
  }
  MoveTo(0, 0, out);
  out.append("\x1b[0;7m ");
  out.append(text);
  out.append(static_cast<std::size_t>(columns_ - 1 - used > 0 ? columns_ - 1 - used : 0), ' ');
  out.append("\x1b[0m");
  fg_ = bg_ = kDefault;
  cursorColumn_ = cursorRow_ = -1;
}

void CellPainter::Paint(const Picture& picture, std::uint32_t background, std::string_view caption, std::string& out,
                        std::string_view alsoSend) {
  const std::size_t start = out.size();
  out.append("\x1b[?2026h");
  const std::size_t opened = out.size();
  if (!cleared_) {
    out.append("\x1b[0m\x1b[H\x1b[2J");
    fg_ = bg_ = kDefault;
    cursorColumn_ = 0;
    cursorRow_ = 0;
    cleared_ = true;
  }
  if (captionBar_ && rows_ > 0) {
    PaintCaption(caption, out);
  }
  const std::int64_t back = TerminalColour(background);
  const int firstRow = PictureRow();
  changes_.clear();
  for (int row = firstRow; row < rows_; ++row) {
    const int y = 2 * (row - firstRow);
    const std::uint32_t* upper =
        y < picture.height ? reinterpret_cast<const std::uint32_t*>(picture.pixels + y * picture.pitch) : nullptr;
    const std::uint32_t* lower =
        y + 1 < picture.height ? reinterpret_cast<const std::uint32_t*>(picture.pixels + (y + 1) * picture.pitch) : nullptr;
    const Cell* stored = &cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_)];
    for (int column = 0; column < columns_; ++column) {
      const bool inside = column < picture.width;
      const Cell want{inside && upper != nullptr ? TerminalColour(upper[column]) : back,
                      inside && lower != nullptr ? TerminalColour(lower[column]) : back};
      if (stored[column].top != want.top || stored[column].bottom != want.bottom) {
        changes_.push_back(Change{column, row, want, -1});
      }
    }
  }
  PaintChanges(out);
  out.append(alsoSend);
  if (out.size() == opened) {
    out.resize(start);
    return;
  }
  out.append("\x1b[?2026l");
}

}  // namespace platform::terminal
