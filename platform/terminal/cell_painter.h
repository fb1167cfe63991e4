#pragma once

// A picture as terminal cells: each cell shows two pixels, the upper one in
// the foreground colour of "▀" and the lower one in the background colour
// (or the same with "▄", a space or "█", whichever is shortest to send).
// The painter remembers what the terminal shows and writes only the cells
// that differ, with colour changes made only when the colour does change and
// cursor moves only where a cell is skipped; one paint is framed by
// synchronized-output mode 2026, so a terminal that knows it shows the whole
// paint at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  // the row below.
  CellPainter(ColourMode mode, int columns, int rows, bool captionBar);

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
  struct Cell {
    std::int64_t top = kUnknown;
    std::int64_t bottom = kUnknown;
  };
  static constexpr std::int64_t kUnknown = -1;
  static constexpr std::int64_t kDefault = -2;

  struct Change {
    int column;
    int row;
    Cell want;
    int next;  // the next change of its group, or -1
  };
  struct Group {
    std::int64_t a;  // the lower colour
    std::int64_t b;
    int first;
    int last;
    bool done;
  };
  struct Slot {
    std::uint64_t key = 0;
    std::uint64_t stamp = 0;
    int group = 0;
  };

  std::int64_t TerminalColour(std::uint32_t pixel);
  void SetPen(std::int64_t fg, std::int64_t bg, std::string& out);
  // The table's slot of a pair's key: its own, or the free one it would take.
  Slot& SlotFor(std::uint64_t key);
  int GroupOf(std::int64_t a, std::int64_t b);
  void PaintChanges(std::string& out);
  void PaintCaption(std::string_view caption, std::string& out);
  void PaintCell(int column, int row, Cell want, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void AppendColour(bool foreground, std::int64_t colour, std::string& out) const;

  ColourMode mode_;
  int columns_;
  int rows_;
  bool captionBar_;
  std::vector<Cell> cells_;
  bool cleared_ = false;
  bool captionKnown_ = false;
  std::string caption_;
  // The pen and the cursor as the terminal has them (kUnknown: not known;
  // a column of -1: not known).
  std::int64_t fg_ = kUnknown;
  std::int64_t bg_ = kUnknown;
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  // Palette lookups of recent colours (Palette256), by a hash of the colour.
  struct CacheEntry {
    std::uint32_t colour = 0xFFFFFFFFu;
    std::int64_t index = 0;
  };
  std::vector<CacheEntry> cache_;
  // One paint's changed cells and their groups, kept to spare allocations.
  std::vector<Change> changes_;
  std::vector<Group> groups_;
  std::vector<int> order_;
  std::vector<Slot> slots_;
  std::uint64_t stamp_ = 0;
};

// The columns a UTF-8 text takes in a terminal: two for East Asian wide
// characters, one for the rest.
int DisplayColumns(std::string_view utf8);

}  // namespace platform::terminal
