#pragma once

// A picture as terminal cells: each cell shows two pixels, the upper one in
// the foreground colour of "▀" and the lower one in the background colour
// (or the same with "▄", a space or "█", whichever is shortest to send).
// The painter remembers what the terminal shows and writes only the cells
// that differ, with colour changes made only when the colour does change and
// cursor moves only where a cell is skipped; one paint is framed by
// synchronized-output mode 2026, so a terminal that knows it shows the whole
// paint at once.
//
// A paint is two passes over the cells with no branch on what a cell holds:
// the first compares each cell with what the terminal shows and lists the
// changed ones; the second groups them by their two colours (a pen), then
// writes each pen once and its cells in screen order, each a cursor move and
// a glyph copied from tables made once for the terminal's size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/utf8_text.h"

namespace platform::terminal {

enum class ColourMode {
  TrueColour,  // every pixel's own colour (SGR 38;2 / 48;2)
  Palette256,  // the nearest entry of the 256-colour palette (SGR 38;5 / 48;5)
};

// The colour mode the environment asks for: COLORTERM "truecolor" or
// "24bit" (null: unset) gives TrueColour, anything else Palette256.
ColourMode ColourModeFor(const char* colorterm);

// The pixels to paint: rows of 0x00RRGGBB words, `pitch` bytes apart.
struct Picture {
  const std::byte* pixels = nullptr;
  std::ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
};

class CellPainter {
 public:
  // A terminal of `columns` x `rows` cells; with `captionBar` its top row
  // shows the caption as a window's title bar and the picture starts on
  // the row below. With `lineFeeds` the cursor is also moved down by LF,
  // to the first column by CR and back by BS where that is shorter: only
  // for a terminal whose output is not processed (no ONLCR or OCRNL), as
  // the program's raw mode has it.
  CellPainter(ColourMode mode, int columns, int rows, bool captionBar, bool lineFeeds = true);

  // Forget what the terminal shows (at the start, after a resize): the next
  // Paint clears the screen and writes every cell.
  void Invalidate();

  // Appends to `out` what makes the terminal show `picture` at the top left
  // of the cells below the bar (what does not fit is left out; cells beyond
  // it show `background`, 0x00RRGGBB) and `caption` (UTF-8) in the bar.
  // `alsoSend` (the terminal's title) goes inside the same frame. Appends
  // nothing when the terminal shows all of it already and there is nothing
  // else to send.
  void Paint(const Picture& picture, std::uint32_t background, std::string_view caption, std::string& out,
             std::string_view alsoSend = {});

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The first row of cells that shows the picture.
  int PictureRow() const { return captionBar_ ? 1 : 0; }

 private:
  // Colours as the terminal has them: 0x00RRGGBB or a palette index; a
  // cell is its upper colour in the high half and its lower one in the
  // low half. These two are no colour of either kind.
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
  static constexpr std::uint32_t kDefault = 0xFFFFFFFEu;
  static constexpr std::uint64_t kUnknownCell = ~std::uint64_t{0};
  // Columns and rows beyond this (a terminal's most) are left out.
  static constexpr int kMostCells = 65535;

  struct Group {
    std::uint64_t pair;  // the lower colour in the high half
    std::uint32_t cells;
    std::uint32_t drawnBy;  // the group whose pen draws these cells
  };
  struct Change {
    std::uint64_t want;
    std::uint32_t place;  // the row in the high half, the column in the low
    std::uint32_t group;
  };
  struct Slot {
    std::uint64_t pair = 0;
    std::uint32_t stamp = 0;
    std::uint32_t group = 0;
  };
  // Escape text of at most 8 bytes, copied whole and advanced by `length`.
  struct Text {
    char bytes[8];
    std::size_t length;
  };

  std::uint32_t TerminalColour(std::uint32_t pixel);
  // The changed cells, in screen order, into changes_; cells_ then holds
  // the picture. Returns how many there are.
  template <ColourMode kMode>
  std::size_t FindChanges(const Picture& picture, std::uint32_t background);
  // The changes sorted by the pen that draws them: groupOrder_ and spans_.
  void GroupChanges(std::size_t count);
  // The table's slot of a pair: its own, or the free one it would take.
  std::size_t SlotOf(std::uint64_t pair) const;
  // Enters a pair first seen at the free slot `at`; returns its group.
  std::uint32_t NewGroup(std::uint64_t pair, std::size_t at);
  char* WritePen(std::uint32_t fg, std::uint32_t bg, char* at);
  char* WriteColour(bool foreground, std::uint32_t colour, char* at) const;
  void PaintChanges(std::size_t count, std::string& out);
  void PaintCaption(std::string_view caption, std::string& out);

  ColourMode mode_;
  int columns_;
  int rows_;
  bool captionBar_;
  bool lineFeeds_;
  std::vector<std::uint64_t> cells_;
  bool cleared_ = false;
  bool captionKnown_ = false;
  std::string caption_;
  // The pen and the cursor as the terminal has them (a row of -1: the
  // cursor's place is not known).
  std::uint32_t fg_ = kUnknown;
  std::uint32_t bg_ = kUnknown;
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  // Palette lookups of recent colours (Palette256), by a hash of the colour.
  struct CacheEntry {
    std::uint32_t colour = 0xFFFFFFFFu;
    std::uint32_t index = 0;
  };
  std::vector<CacheEntry> cache_;
  // Cursor moves, made once for the terminal's size: a row's and a
  // column's half of a full position, and the parts of relative moves.
  std::vector<Text> rowText_;
  std::vector<Text> columnText_;
  std::vector<Text> acrossText_;  // by -columns ... columns cells along the row
  std::vector<Text> returnText_;  // CR, then forward to each column
  std::vector<Text> lineText_;    // 0 ... kMostLineFeeds line feeds
  static constexpr int kMostLineFeeds = 3;
  static constexpr std::size_t kNever = 1000;  // a length no move is chosen at
  // One paint's changed cells and their groups, kept to spare allocations.
  std::vector<Change> changes_;
  std::vector<std::uint64_t> sorted_;  // places and kinds, by the pen that draws them
  std::vector<Group> groups_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> orderScratch_;
  std::vector<std::uint32_t> groupOrder_;
  std::vector<std::uint32_t> spans_;  // where each group's cells start in sorted_
  std::vector<Slot> slots_;
  static constexpr int kFirstSlotBits = 10;
  int slotShift_ = 64 - kFirstSlotBits;
  std::uint32_t stamp_ = 0;
  std::vector<char> buffer_;
};

}  // namespace platform::terminal
