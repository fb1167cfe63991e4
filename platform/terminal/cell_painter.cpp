#include "platform/terminal/cell_painter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/terminal/palette.h"
#include "platform/terminal/utf8_text.h"

namespace platform::terminal {

namespace {

constexpr std::size_t kCacheSize = 1024;
// A pair's slot in the table is the top bits of its product with this
// (which every bit of both colours reaches).
constexpr std::uint64_t kPairHash = 0x9E3779B97F4A7C15ull;

// "0" to "255", each padded to four bytes.
struct Decimal {
  char digits[4];
  std::size_t length;
};
constexpr auto kDecimals = [] {
  std::array<Decimal, 256> decimals{};
  for (unsigned value = 0; value < 256; ++value) {
    Decimal& d = decimals[value];
    if (value >= 100) d.digits[d.length++] = static_cast<char>('0' + value / 100);
    if (value >= 10) d.digits[d.length++] = static_cast<char>('0' + value / 10 % 10);
    d.digits[d.length++] = static_cast<char>('0' + value % 10);
  }
  return decimals;
}();

char* WriteDecimal(unsigned value, char* at) {
  const Decimal& d = kDecimals[value];
  std::memcpy(at, d.digits, 4);
  return at + d.length;
}

// Escape text that fits in 8 bytes (as cursor positions do, up to 65535
// rows or columns).
template <typename Text>
Text MakeText(std::string_view bytes) {
  Text text{};
  std::memcpy(text.bytes, bytes.data(), std::min(bytes.size(), sizeof text.bytes));
  text.length = std::min(bytes.size(), sizeof text.bytes);
  return text;
}

// The glyphs of a cell with the pen as it is, by the cell's kind: two
// colours with the upper one in the foreground, the other way up, one
// colour in the foreground, one colour in the background.
struct Glyph {
  char bytes[4];
  std::size_t length;
};
constexpr Glyph kGlyphs[4] = {
    {{'\xE2', '\x96', '\x80', 0}, 3}, {{'\xE2', '\x96', '\x84', 0}, 3}, {{'\xE2', '\x96', '\x88', 0}, 3}, {{' ', 0, 0, 0}, 1}};

std::uint32_t Upper(std::uint64_t cell) { return static_cast<std::uint32_t>(cell >> 32); }
std::uint32_t Lower(std::uint64_t cell) { return static_cast<std::uint32_t>(cell); }
std::uint64_t CellOf(std::uint32_t upper, std::uint32_t lower) { return std::uint64_t{upper} << 32 | lower; }

// Sorts by key, least significant byte first (a byte all keys share is
// passed over): no comparisons, so no branches that depend on the keys.
void SortByKey(std::vector<std::pair<std::uint64_t, std::uint32_t>>& items,
               std::vector<std::pair<std::uint64_t, std::uint32_t>>& scratch) {
  if (items.empty()) return;
  scratch.resize(items.size());
  for (int shift = 0; shift < 64; shift += 8) {
    std::array<std::uint32_t, 256> counts{};
    for (const auto& item : items) ++counts[item.first >> shift & 0xFF];
    if (counts[items.front().first >> shift & 0xFF] == items.size()) continue;
    std::uint32_t start = 0;
    for (std::uint32_t& count : counts) start += std::exchange(count, start);
    for (const auto& item : items) scratch[counts[item.first >> shift & 0xFF]++] = item;
    items.swap(scratch);
  }
}

}  // namespace

ColourMode ColourModeFor(const char* colorterm) {
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourMode::TrueColour;
  }
  return ColourMode::Palette256;
}

CellPainter::CellPainter(ColourMode mode, int columns, int rows, bool captionBar, bool lineFeeds)
    : mode_(mode),
      columns_(std::clamp(columns, 0, kMostCells)),
      rows_(std::clamp(rows, 0, kMostCells)),
      captionBar_(captionBar),
      lineFeeds_(lineFeeds),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), kUnknownCell),
      cache_(mode == ColourMode::Palette256 ? kCacheSize : 0),
      changes_(cells_.size()),
      sorted_(cells_.size()),
      slots_(std::size_t{1} << kFirstSlotBits) {
  const auto number = [](int n) { return std::to_string(n); };
  for (int row = 0; row < rows_; ++row) rowText_.push_back(MakeText<Text>("\x1b[" + number(row + 1)));
  for (int column = 0; column < columns_; ++column) {
    columnText_.push_back(MakeText<Text>(column == 0 ? "H" : ";" + number(column + 1) + "H"));
  }
  // Along a row by -columns ... columns cells: back by up to three with
  // backspaces, else CUB or CUF, which by one cell need no number.
  for (int distance = -columns_; distance <= columns_; ++distance) {
    const int n = distance < 0 ? -distance : distance;
    const std::string count = n == 1 ? "" : number(n);
    acrossText_.push_back(MakeText<Text>(distance == 0                           ? ""
                                         : lineFeeds_ && distance < 0 && n <= 3 ? std::string(static_cast<std::size_t>(n), '\b')
                                                                               : "\x1b[" + count + (distance < 0 ? "D" : "C")));
  }
  for (int column = 0; column < columns_; ++column) {
    const Text& forward = acrossText_[static_cast<std::size_t>(columns_ + column)];
    const std::string text = "\r" + std::string(forward.bytes, forward.length);
    returnText_.push_back(MakeText<Text>(text));
    // Without control characters, or past the 9,999th column (where the
    // text does not fit), never the shorter.
    if (!lineFeeds_ || text.size() > sizeof returnText_.back().bytes) returnText_.back().length = kNever;
  }
  for (int down = 0; down <= kMostLineFeeds; ++down) lineText_.push_back(MakeText<Text>(std::string(static_cast<std::size_t>(down), '\n')));
}

void CellPainter::Invalidate() {
  std::fill(cells_.begin(), cells_.end(), kUnknownCell);
  cleared_ = false;
  captionKnown_ = false;
  fg_ = bg_ = kUnknown;
  cursorColumn_ = cursorRow_ = -1;
}

std::uint32_t CellPainter::TerminalColour(std::uint32_t pixel) {
  pixel &= 0x00FFFFFFu;
  if (mode_ == ColourMode::TrueColour) {
    return pixel;
  }
  CacheEntry& entry = cache_[(pixel * 2654435761u) >> 22 & (kCacheSize - 1)];
  if (entry.colour != pixel) {
    entry.colour = pixel;
    entry.index = static_cast<std::uint32_t>(NearestPaletteIndex(pixel));
  }
  return entry.index;
}

char* CellPainter::WriteColour(bool foreground, std::uint32_t colour, char* at) const {
  std::memcpy(at, foreground ? "38;" : "48;", 3);
  at += 3;
  if (mode_ == ColourMode::Palette256) {
    std::memcpy(at, "5;", 2);
    return WriteDecimal(colour & 0xFF, at + 2);
  }
  std::memcpy(at, "2;", 2);
  at = WriteDecimal(colour >> 16 & 0xFF, at + 2);
  *at++ = ';';
  at = WriteDecimal(colour >> 8 & 0xFF, at);
  *at++ = ';';
  return WriteDecimal(colour & 0xFF, at);
}

char* CellPainter::WritePen(std::uint32_t fg, std::uint32_t bg, char* at) {
  if (fg == fg_ && bg == bg_) return at;
  *at++ = '\x1b';
  *at++ = '[';
  if (fg != fg_) at = WriteColour(true, fg, at);
  if (fg != fg_ && bg != bg_) *at++ = ';';
  if (bg != bg_) at = WriteColour(false, bg, at);
  *at++ = 'm';
  fg_ = fg;
  bg_ = bg;
  return at;
}

template <ColourMode kMode>
std::size_t CellPainter::FindChanges(const Picture& picture, std::uint32_t background) {
  const std::uint32_t back = TerminalColour(background);
  const std::uint64_t backCell = CellOf(back, back);
  const int firstRow = PictureRow();
  const int inside = std::clamp(picture.width, 0, columns_);
  Change* changes = changes_.data();
  std::size_t count = 0;
  for (int row = firstRow; row < rows_; ++row) {
    const int y = 2 * (row - firstRow);
    const auto* upper =
        y < picture.height ? reinterpret_cast<const std::uint32_t*>(picture.pixels + y * picture.pitch) : nullptr;
    const auto* lower =
        y + 1 < picture.height ? reinterpret_cast<const std::uint32_t*>(picture.pixels + (y + 1) * picture.pitch) : nullptr;
    std::uint64_t* shown = &cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_)];
    // Every cell is written as a change and kept only if it differs, with
    // no branch on the comparison.
    const auto look = [&](int column, std::uint64_t want) {
      changes[count] = Change{want, static_cast<std::uint32_t>(row) << 16 | static_cast<std::uint32_t>(column), 0};
      count += want != shown[column] ? 1 : 0;
      shown[column] = want;
    };
    int column = 0;
    if (upper != nullptr && lower != nullptr) {
      for (; column < inside; ++column) {
        if constexpr (kMode == ColourMode::TrueColour) {
          look(column, CellOf(upper[column] & 0x00FFFFFFu, lower[column] & 0x00FFFFFFu));
        } else {
          look(column, CellOf(TerminalColour(upper[column]), TerminalColour(lower[column])));
        }
      }
    } else if (upper != nullptr) {
      for (; column < inside; ++column) look(column, CellOf(TerminalColour(upper[column]), back));
    }
    for (; column < columns_; ++column) look(column, backCell);
  }
  return count;
}

std::size_t CellPainter::SlotOf(std::uint64_t pair) const {
  // Open addressing, stamped with the paint the entry belongs to, so that
  // the table never needs clearing; small, to stay in the cache.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = static_cast<std::size_t>((pair * kPairHash) >> slotShift_);
  while (slots_[at].stamp == stamp_ && slots_[at].pair != pair) at = (at + 1) & mask;
  return at;
}

std::uint32_t CellPainter::NewGroup(std::uint64_t pair, std::size_t at) {
  if (2 * (groups_.size() + 1) > slots_.size()) {
    // Half full: twice the size, the groups so far entered again.
    slots_.assign(2 * slots_.size(), Slot{});
    --slotShift_;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      slots_[SlotOf(groups_[g].pair)] = Slot{groups_[g].pair, stamp_, static_cast<std::uint32_t>(g)};
    }
    at = SlotOf(pair);
  }
  const auto group = static_cast<std::uint32_t>(groups_.size());
  slots_[at] = Slot{pair, stamp_, group};
  groups_.push_back(Group{pair, 0, group});
  return group;
}

void CellPainter::GroupChanges(std::size_t count) {
  // The changed cells grouped by the two colours they show, whichever way
  // up: one pen draws a group, and the cells of one colour all through
  // (with a space or "█") go with the first pair that has their colour; a
  // cursor move costs far less than a colour.
  if (++stamp_ == 0) {
    // Every stamp has been used: none of the table's entries is current.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    stamp_ = 1;
  }
  groups_.clear();
  // The table and the groups as locals (the counts written could alias
  // them), taken again when a new group has grown them.
  Change* const changes = changes_.data();
  const std::uint32_t stamp = stamp_;
  const Slot* slots = slots_.data();
  std::size_t mask = slots_.size() - 1;
  int shift = slotShift_;
  Group* groups = groups_.data();
  // The table is read at random: asked for in order first, it comes into
  // the cache at the memory's pace instead of a miss at a time.
  for (std::size_t at = 0; at < slots_.size(); at += 64 / sizeof(Slot)) __builtin_prefetch(slots + at);
  for (std::size_t g = 0; g < groups_.capacity(); g += 64 / sizeof(Group)) __builtin_prefetch(groups + g);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t want = changes[i].want;
    const std::uint32_t low = std::min(Upper(want), Lower(want));
    const std::uint64_t pair = CellOf(low, Upper(want) ^ Lower(want) ^ low);
    std::size_t at = static_cast<std::size_t>((pair * kPairHash) >> shift);
    while (slots[at].stamp == stamp && slots[at].pair != pair) at = (at + 1) & mask;
    std::uint32_t group = slots[at].group;
    if (slots[at].stamp != stamp) {
      group = NewGroup(pair, at);
      slots = slots_.data();
      mask = slots_.size() - 1;
      shift = slotShift_;
      groups = groups_.data();
    }
    changes[i].group = group;
    ++groups[group].cells;
  }
  // Pairs in order of their colours, so that the pen often keeps one; the
  // single colours after them.
  order_.clear();
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const std::uint64_t pair = groups_[g].pair;
    const std::uint64_t single = Upper(pair) == Lower(pair) ? std::uint64_t{1} << 63 : 0;
    order_.emplace_back(single | pair, static_cast<std::uint32_t>(g));
  }
  SortByKey(order_, orderScratch_);
  const auto singleOf = [&](std::uint32_t colour) -> Group* {
    const Slot& slot = slots_[SlotOf(CellOf(colour, colour))];
    return slot.stamp == stamp_ ? &groups_[slot.group] : nullptr;
  };
  const std::uint32_t unset = static_cast<std::uint32_t>(groups_.size());
  for (Group& group : groups_) {
    if (Upper(group.pair) == Lower(group.pair)) group.drawnBy = unset;
  }
  for (const auto& [key, g] : order_) {
    const std::uint64_t pair = groups_[g].pair;
    if (Upper(pair) == Lower(pair)) {
      if (groups_[g].drawnBy == unset) groups_[g].drawnBy = g;
      continue;
    }
    for (const std::uint32_t colour : {Upper(pair), Lower(pair)}) {
      Group* single = singleOf(colour);
      if (single != nullptr && single->drawnBy == unset) single->drawnBy = g;
    }
  }
  // The cells sorted by the group that draws them, each group's in screen
  // order: where each group starts, in the order they are painted.
  spans_.assign(groups_.size() + 1, 0);
  for (const Group& group : groups_) spans_[group.drawnBy] += group.cells;
  groupOrder_.clear();
  std::uint32_t start = 0;
  for (const auto& [key, g] : order_) {
    if (groups_[g].drawnBy != g) continue;
    groupOrder_.push_back(g);
    const std::uint32_t cells = spans_[g];
    spans_[g] = start;
    start += cells;
  }
  // Each cell as its place and how it shows the pair that draws it: one
  // colour all through, and whether its upper colour is the pair's lower.
  std::uint32_t* const spans = spans_.data();
  std::uint64_t* const sorted = sorted_.data();
  // Written in order first, so that the cells' scattered writes find it
  // in the cache.
  std::fill_n(sorted, count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const Change change = changes[i];
    const std::uint32_t by = groups[change.group].drawnBy;
    const std::uint32_t upper = Upper(change.want);
    const std::uint64_t single = upper == Lower(change.want) ? 1 : 0;
    const std::uint64_t low = upper == Upper(groups[by].pair) ? 1 : 0;
    sorted[spans[by]++] = change.place | low << 32 | single << 33;
  }
  // spans_[g] is now where group g ends.
}

void CellPainter::PaintChanges(std::size_t count, std::string& out) {
  GroupChanges(count);
  // At most 8 bytes of row, 8 of column and 4 of glyph a cell (each copied
  // whole), and two colours a group.
  const std::size_t bound = 20 * count + 48 * groupOrder_.size() + 16;
  if (buffer_.size() < bound) buffer_.resize(bound);
  char* const begin = buffer_.data();
  char* at = begin;
  const Text none = MakeText<Text>("");
  // The member tables as locals: the bytes written could alias them.
  const Text* const rowText = rowText_.data();
  const Text* const columnText = columnText_.data();
  const Text* const acrossText = acrossText_.data();
  const Text* const returnText = returnText_.data();
  const Text* const lineText = lineText_.data();
  // Line feeds move the cursor straight down only when the terminal is
  // given the bytes as they are; else only moves along the cursor's row.
  const unsigned mostLineFeeds = lineFeeds_ ? kMostLineFeeds : 0;
  const std::uint64_t* const sorted = sorted_.data();
  const int columns = columns_;
  int cursorColumn = cursorColumn_;
  int cursorRow = cursorRow_;
  std::uint32_t from = 0;
  for (const std::uint32_t g : groupOrder_) {
    const std::uint64_t pair = groups_[g].pair;
    const std::uint32_t a = Upper(pair);
    const std::uint32_t b = Lower(pair);
    if (a != b) {
      // Whichever way up keeps more of the pen.
      at = fg_ == b || bg_ == a ? WritePen(b, a, at) : WritePen(a, b, at);
    } else if (fg_ != a) {
      at = WritePen(fg_, a, at);
    }
    // The glyph of each kind of cell with the pen as it now is (a cell's
    // two kinds bits: its upper colour is the pair's lower, it is of one
    // colour).
    const unsigned kinds[4] = {fg_ == b ? 0u : 1u, fg_ == a ? 0u : 1u, bg_ == b ? 3u : 2u, bg_ == a ? 3u : 2u};
    const std::uint32_t to = spans_[g];
    for (std::uint32_t i = from; i < to; ++i) {
      const std::uint64_t cell = sorted[i];
      const int column = static_cast<int>(cell & 0xFFFF);
      const int row = static_cast<int>(cell >> 16 & 0xFFFF);
      // The shorter of a full position and, a few rows down at most, line
      // feeds and a move along the row (CUF, CUB, or CR and CUF); nothing
      // at all when the cursor is on the cell. Chosen without a branch.
      const int down = row - cursorRow;
      const bool near = (cursorRow >= 0) & (static_cast<unsigned>(down) <= mostLineFeeds);
      const Text* across = near ? acrossText + (column - cursorColumn + columns) : &none;
      const Text* back = returnText + column;
      const Text* along = back->length < across->length ? back : across;
      const Text* full = rowText + row;
      const Text* fullColumn = columnText + column;
      const bool relative = near & (static_cast<std::size_t>(down) + along->length <= full->length + fullColumn->length);
      const Text* first = relative ? lineText + (relative ? down : 0) : full;
      const Text* second = relative ? along : fullColumn;
      std::memcpy(at, first->bytes, sizeof first->bytes);
      at += first->length;
      std::memcpy(at, second->bytes, sizeof second->bytes);
      at += second->length;
      const Glyph& glyph = kGlyphs[kinds[cell >> 32 & 3]];
      std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
      at += glyph.length;
      // After the last column the cursor waits to wrap: where it is is not
      // worth relying on.
      cursorColumn = column + 1;
      cursorRow = cursorColumn < columns ? row : -1;
    }
    from = to;
  }
  cursorColumn_ = cursorRow < 0 ? -1 : cursorColumn;
  cursorRow_ = cursorRow;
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
  if (cursorRow_ != 0 || cursorColumn_ != 0) out.append("\x1b[H");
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
  const std::size_t count = mode_ == ColourMode::TrueColour ? FindChanges<ColourMode::TrueColour>(picture, background)
                                                            : FindChanges<ColourMode::Palette256>(picture, background);
  if (count > 0) PaintChanges(count, out);
  out.append(alsoSend);
  if (out.size() == opened) {
    out.resize(start);
    return;
  }
  out.append("\x1b[?2026l");
}

}  // namespace platform::terminal
