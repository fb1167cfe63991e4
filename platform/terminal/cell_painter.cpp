#include "platform/terminal/cell_painter.h"

#include <algorithm>
#include <array>
#include <limits>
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
// Ends a list of changes: after every change's index.
constexpr int kEndOfList = std::numeric_limits<int>::max();
// "\x1b[" 38;2;r;g;b ; 48;2;r;g;b "m"
constexpr std::size_t kLongestPen = 2 + 16 + 1 + 16 + 1;

// "0" to "255", for colours.
struct ByteText {
  char text[3];
  char length;
};
constexpr auto kByteTexts = [] {
  std::array<ByteText, 256> texts{};
  for (unsigned n = 0; n < 256; ++n) {
    ByteText& t = texts[n];
    if (n >= 100) t.text[static_cast<int>(t.length++)] = static_cast<char>('0' + n / 100);
    if (n >= 10) t.text[static_cast<int>(t.length++)] = static_cast<char>('0' + n / 10 % 10);
    t.text[static_cast<int>(t.length++)] = static_cast<char>('0' + n % 10);
  }
  return texts;
}();

char* PutByte(char* at, unsigned n) {
  const ByteText& t = kByteTexts[n];
  std::memcpy(at, t.text, 3);
  return at + t.length;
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

// The decimal digits of a count of cells (below 100000).
int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5; }

// What a CSI sequence with one count costs, the count left out when it is
// the default of 1.
int CountedLength(int n) { return 3 + (n > 1 ? Digits(n) : 0); }

char* PutCounted(char* at, int n, char final) {
  *at++ = '\x1b';
  *at++ = '[';
  if (n > 1) at = std::to_chars(at, at + 5, n).ptr;
  *at++ = final;
  return at;
}

}  // namespace

std::size_t CursorMove(int fromColumn, int fromRow, int column, int row, char* at) {
  char* const begin = at;
  // The full position: rows and columns from 1, a 1 left out.
  const int full = 3 + (row > 0 ? Digits(row + 1) : 0) + (column > 0 ? 1 + Digits(column + 1) : 0);
  if (fromColumn < 0 || fromRow < 0) {
    *at++ = '\x1b';
    *at++ = '[';
    if (row > 0) at = std::to_chars(at, at + 5, row + 1).ptr;
    if (column > 0) {
      *at++ = ';';
      at = std::to_chars(at, at + 5, column + 1).ptr;
    }
    *at++ = 'H';
    return static_cast<std::size_t>(at - begin);
  }
  // The row: kept, by CUD/CUU, by VPA, or (down, then a column set afresh,
  // so that an output CR added to LF changes nothing) by line feeds.
  const int down = row - fromRow;
  const int stepped = down == 0 ? 0 : CountedLength(down > 0 ? down : -down);
  const int vpa = 3 + (row > 0 ? Digits(row + 1) : 0);
  const int vertical = down == 0 ? 0 : std::min(stepped, vpa);
  // The column: by CUF/CUB or backspaces from where it is, or set afresh
  // by CR (and CUF) or CHA.
  const int right = column - fromColumn;
  const int relative = right == 0 ? 0 : right > 0 ? CountedLength(right) : std::min(-right, CountedLength(-right));
  const int carriage = column == 0 ? 1 : 1 + CountedLength(column);
  const int cha = 3 + (column > 0 ? Digits(column + 1) : 0);
  const int absolute = std::min(carriage, cha);
  const int lineFeeds = down > 0 ? down + absolute : full + 1;
  const int best = std::min({full, vertical + relative, vertical + absolute, lineFeeds});
  if (best == full) {
    return CursorMove(-1, -1, column, row, at);
  }
  bool setColumn = true;
  if (best == lineFeeds) {
    for (int i = 0; i < down; ++i) *at++ = '\n';
  } else {
    setColumn = best != vertical + relative;
    if (down != 0 && vertical == stepped) {
      at = PutCounted(at, down > 0 ? down : -down, down > 0 ? 'B' : 'A');
    } else if (down != 0) {
      *at++ = '\x1b';
      *at++ = '[';
      if (row > 0) at = std::to_chars(at, at + 5, row + 1).ptr;
      *at++ = 'd';
    }
  }
  if (!setColumn) {
    if (right > 0) {
      at = PutCounted(at, right, 'C');
    } else if (right < 0 && -right <= CountedLength(-right)) {
      for (int i = 0; i < -right; ++i) *at++ = '\b';
    } else if (right < 0) {
      at = PutCounted(at, -right, 'D');
    }
  } else if (absolute == carriage) {
    *at++ = '\r';
    if (column > 0) at = PutCounted(at, column, 'C');
  } else {
    *at++ = '\x1b';
    *at++ = '[';
    if (column > 0) at = std::to_chars(at, at + 5, column + 1).ptr;
    *at++ = 'G';
  }
  return static_cast<std::size_t>(at - begin);
}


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

char* CellPainter::PutColour(bool foreground, std::int64_t colour, char* at) const {
  std::memcpy(at, mode_ == ColourMode::Palette256 ? (foreground ? "38;5;" : "48;5;") : (foreground ? "38;2;" : "48;2;"), 5);
  at += 5;
  if (mode_ == ColourMode::Palette256) return PutByte(at, static_cast<unsigned>(colour));
  at = PutByte(at, static_cast<unsigned>(colour >> 16 & 0xFF));
  *at++ = ';';
  at = PutByte(at, static_cast<unsigned>(colour >> 8 & 0xFF));
  *at++ = ';';
  return PutByte(at, static_cast<unsigned>(colour & 0xFF));
}

char* CellPainter::MoveTo(int column, int row, char* at) {
  if (row == cursorRow_ && column == cursorColumn_) return at;
  // The move is written in place; a gap sent again may overwrite it.
  const std::size_t moveLength = CursorMove(cursorColumn_, cursorRow_, column, row, at);
  // A gap of a cell or two that the pen shows as they are: sending them
  // again may be shorter than moving over them.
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
    if (length < moveLength) {
      std::memcpy(at, again, length);
      cursorColumn_ = column;
      return at + length;
    }
  }
  cursorColumn_ = column;
  cursorRow_ = row;
  return at + moveLength;
}

char* CellPainter::PaintCell(int column, int row, Cell want, char* at) {
  at = MoveTo(column, row, at);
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
  at = SetPen(fg, bg, at);
  // Three bytes whatever the glyph (the buffer has room): a fixed copy.
  std::memcpy(at, glyph.size() == 1 ? "   " : glyph.data(), 3);
  at += glyph.size();
  cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)] = want;
  // After the last column the cursor waits to wrap: where it is is not
  // worth relying on.
  cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
  if (cursorColumn_ < 0) cursorRow_ = -1;
  return at;
}

char* CellPainter::SetPen(std::int64_t fg, std::int64_t bg, char* at) {
  if (fg == fg_ && bg == bg_) return at;
  *at++ = '\x1b';
  *at++ = '[';
  if (fg != fg_) at = PutColour(true, fg, at);
  if (fg != fg_ && bg != bg_) *at++ = ';';
  if (bg != bg_) at = PutColour(false, bg, at);
  *at++ = 'm';
  fg_ = fg;
  bg_ = bg;
  return at;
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
  groups_.push_back(Group{a, b, 0, 0, 0, false});
  return slot->group;
}

void CellPainter::PaintChanges(std::string& out) {
  // At most a move, a pen of two colours and a glyph a cell, and a pen a
  // group: written straight into a buffer of that size.
  const std::size_t bound = changes_.size() * (kLongestMove + 2 * kLongestPen + 3) + 1;
  if (scratch_.size() < bound) scratch_.resize(bound);
  char* const begin = scratch_.data();
  char* at = begin;
  // The changed cells grouped by the two colours they show, whichever way
  // up: one pen draws a group, and the cells of one colour all through
  // (with a space or "█"); a cursor move costs far less than a colour.
  ++stamp_;
  groups_.clear();
  groupOf_.resize(changes_.size());
  // Neighbours often show the same pair: the last one spares a lookup.
  std::uint64_t lastKey = 0;
  int lastGroup = -1;
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    const Cell want = changes_[i].want;
    const std::int64_t a = std::min(want.top, want.bottom);
    const std::int64_t b = std::max(want.top, want.bottom);
    const std::uint64_t key = PairKey(a, b);
    if (lastGroup < 0 || key != lastKey) {
      lastGroup = GroupOf(a, b);
      lastKey = key;
    }
    groupOf_[i] = lastGroup;
    ++groups_[static_cast<std::size_t>(lastGroup)].count;
  }
  // Each group's cells in screen order, one group after another, each
  // list ended by kEndOfList.
  std::size_t offset = 0;
  for (Group& group : groups_) {
    group.first = offset;
    group.fill = offset;
    offset += group.count + 1;
  }
  members_.resize(offset);
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    members_[groups_[static_cast<std::size_t>(groupOf_[i])].fill++] = static_cast<int>(i);
  }
  for (const Group& group : groups_) members_[group.fill] = kEndOfList;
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
        at = SetPen(group.b, group.a, at);
      } else {
        at = SetPen(group.a, group.b, at);
      }
      for (int k = 0; k < 2; ++k) {
        Group* same = single(k == 0 ? group.a : group.b);
        if (same != nullptr && !same->done) {
          same->done = true;
          lists[k + 1] = same;
        }
      }
    } else if (fg_ != group.a) {
      at = SetPen(fg_, group.a, at);
    }
    // The lists' cells merged in screen order, to move the cursor least.
    const int* next[3];
    for (int k = 0; k < 3; ++k) next[k] = lists[k] != nullptr ? &members_[lists[k]->first] : &kEndOfList;
    while (true) {
      int pick = *next[0] <= *next[1] ? 0 : 1;
      pick = *next[pick] <= *next[2] ? pick : 2;
      if (*next[pick] == kEndOfList) break;
      const Change& change = changes_[static_cast<std::size_t>(*next[pick]++)];
      at = PaintCell(change.column, change.row, change.want, at);
    }
  }
  out.append(begin, static_cast<std::size_t>(at - begin));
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
  char move[kLongestMove + 8];
  out.append(move, static_cast<std::size_t>(MoveTo(0, 0, move) - move));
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
        changes_.push_back(Change{column, row, want});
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
