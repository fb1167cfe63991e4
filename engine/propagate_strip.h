#pragma once

// The strip sweep, written once over a small set of vector operations (Ops)
// and instantiated by each kernel's source file. Everything here lives in an
// unnamed namespace so that every kernel gets its own copy, compiled for its
// own instruction set, and no copy can stand in for another at link time.
//
// Why strips give the same field as the column-by-column sweep: when column x
// is swept, each of its cells reads only column x - 1 after the sweep and
// columns x and x + 1 before it, and nothing above its own row. So the rows
// can be swept in strips from the bottom up, all rows of a strip advancing
// together along x, as long as the strip sees the two rows below it both as
// they were before the sweep (kept aside before the strip below overwrote
// them) and as they are after it (in the field by then).
//
// Within a strip the rows are independent lanes. The strip is copied into
// column order (one column of the strip after another, `depth` cells apart),
// swept there in 16-bit lanes (cells hold 0 ... 255, so sums stay <= 2040),
// and copied back row by row together with the pixels. A strip holds
// kGroups groups of eight rows, swept in units of one group (or two, side by
// side in a 256-bit register); unit j + 1 lies below unit j and every step
// advances each unit by one column, the lower units ahead, so that a unit
// finds the column its rows depend on already swept by the unit below and
// the units' chains of work overlap. Within a unit, a group's cells below
// it in the previous column are the next group's, in the same register.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/heat_field.h"
#include "engine/propagate_fast.h"

namespace engine::fast {
namespace {

// Nothing in the field is known to be cold: the whole sweep.
inline constexpr int kNothingKnownCold = INT_MIN;

// The register of a unit of groups: Ops::U where the kernel has one, else
// a single group's V.
template <class Ops>
struct UnitOf {
  using Type = typename Ops::V;
};
template <class Ops>
  requires requires { typename Ops::U; }
struct UnitOf<Ops> {
  using Type = typename Ops::U;
};

// One sweep of one field: the strip loop and its passes. A strip is worked
// through in chunks of columns: load a chunk into column order, sweep it,
// store back what is finished. The column-order copies are rings of kRing
// columns, small enough to stay in the nearer caches at any field width.
template <class Ops, typename Cell, int Groups = Ops::kGroups>
class StripJob {
 public:
  using V = typename Ops::V;
  static constexpr int kGroups = Groups;
  // Kernels with wider registers sweep a unit of kLanes groups (Ops::kLanes,
  // in a register Ops::U) together: the groups of a unit advance side by
  // side, the units one column apart.
  static constexpr int kLanes = [] {
    if constexpr (requires { Ops::kLanes; }) {
      return Ops::kLanes;
    } else {
      return 1;
    }
  }();
  static constexpr int kUnits = kGroups / kLanes;
  static_assert(kUnits * kLanes == kGroups);
  static constexpr int kRows = 8 * kGroups;
  // Rows of the strip, then the two rows below it, padded to whole groups.
  static constexpr int kDepth = kRows + 8;
  // The kernel with units of two groups measured a little faster with a
  // longer ring (fewer chunks per strip); the others keep the shorter one.
  static constexpr int kChunk = kLanes == 2 ? 224 : 64;
  // Holds a chunk, the columns behind it that are still read, and the
  // rounding of loads and stores to whole blocks of 8.
  static constexpr int kRing = kLanes == 2 ? 256 : 128;
  static_assert(kRing >= kChunk + kGroups + 3 + 16 && (kRing & (kRing - 1)) == 0);
  // Kernels with wider registers may move blocks of 16 columns at a time
  // between the rows and the column order (Ops::LoadWide, Ops::StoreWide).
  static constexpr bool kWide = requires { Ops::kWide; };
  // On wide fields the rows of a strip are too many streams for the
  // hardware prefetcher to follow, so the sweep asks kAhead columns ahead
  // for the rows it will load and the pixels it will write; narrower fields
  // stay in the caches from one strip to the next, and there the extra
  // instructions only cost.
  static constexpr int kAhead = 64;
  static constexpr int kPrefetchWidth = 1024;

  // Above the rows known to hold heat, the sweep goes on in strips of
  // kTopGroups groups: there the heat reaches only a few rows up, and a
  // full strip would sweep many rows of zeros.
  static constexpr int kTopGroups = 4;
  static_assert(kTopGroups % kLanes == 0);

  StripJob(HeatField<Cell>& field, const ColorTable& table, const PixelSurface& surface, StripScratch& scratch)
      : field_(field),
        tableRef_(table),
        scratch_(scratch),
        cells_(field.Data()),
        rowLength_(field.RowLength()),
        width_(field.Width()),
        height_(field.Height()),
        prefetch_(field.Width() >= kPrefetchWidth),
        table_(table.data()),
        surface_(surface),
        before_(scratch.before.data()),
        after_(scratch.after.data()),
        keptTop_(scratch.keptTop.data()) {}

  // Sweeps the strips from the bottom up. kNothingKnownCold: the whole
  // sweep, which paints every cold strip with table[0]. Otherwise every cell
  // of the rows above `coldAbove` is 0 and every interior pixel already holds
  // its cell's colour, so a cold strip, whose cells stay 0, changes nothing
  // and is passed over; the first cold strip that starts at or above
  // `coldAbove` lies below rows that hold only zeros, so every strip above it
  // is cold too and the sweep stops there. Those rows of zeros are not read
  // (the column order gets zeros), and where they still hold zeros after the
  // sweep their cells and pixels are not written back.
  // Returns the first row that holds heat after the sweep (H when none
  // does): it lies in or below the highest strip swept, above the run of
  // cold strips the sweep ended in.
  int Sweep(int coldAbove) {
    const bool paintCold = coldAbove == kNothingKnownCold;
    if (!paintCold) zeroAbove_ = coldAbove;
    // Below the bottom strip lie rows H-2 and H-1, which the sweep never
    // changes: before and after are the same.
    for (int x = 0; x < width_; ++x) {
      KeptTop(x)[0] = static_cast<std::int16_t>(CellRow(height_ - 2)[x]);
      KeptTop(x)[1] = static_cast<std::int16_t>(CellRow(height_ - 1)[x]);
    }
    return SweepFrom(height_ - 3, 0);
  }

  // The strips from the one ending in row `bottom` up, where `coldFrom` is
  // one below the run of cold strips the sweep is in (0: none).
  int SweepFrom(int bottom, int coldFrom) {
    const bool paintCold = zeroAbove_ == kNothingKnownCold;
    for (; bottom >= 1; bottom -= kRows) {
      top_ = bottom - kRows + 1;
      if constexpr (kGroups > kTopGroups) {
        if (top_ < zeroAbove_) {
          StripJob<Ops, Cell, kTopGroups> upper(field_, tableRef_, surface_, scratch_);
          return upper.SweepAbove(bottom, coldFrom, zeroAbove_, hotFrom_);
        }
      }
      if (StripIsCold()) {
        if (coldFrom == 0) coldFrom = bottom + 1;
        if (paintCold) {
          PaintColdStrip();
        } else if (top_ <= zeroAbove_) {
          return FirstHotRowFrom(coldFrom > hotFrom_ ? coldFrom : hotFrom_);
        }
      } else {
        coldFrom = 0;
        SweepStrip();
      }
    }
    return FirstHotRowFrom(coldFrom > hotFrom_ ? coldFrom : hotFrom_);
  }

  // Takes the band sweep over from a job of taller strips, which has swept
  // the strips below `bottom`, the last of them with heat from `hotFrom` on.
  int SweepAbove(int bottom, int coldFrom, int zeroAbove, int hotFrom) {
    zeroAbove_ = zeroAbove;
    hotFrom_ = hotFrom;
    return SweepFrom(bottom, coldFrom);
  }

 private:
  Cell* CellRow(int y) const { return cells_ + static_cast<std::ptrdiff_t>(y) * rowLength_; }
  std::int16_t* Before(int x) const { return before_ + static_cast<std::ptrdiff_t>(x & (kRing - 1)) * kDepth; }
  std::int16_t* After(int x) const { return after_ + static_cast<std::ptrdiff_t>(x & (kRing - 1)) * kDepth; }
  std::int16_t* KeptTop(int x) const { return keptTop_ + 2 * static_cast<std::ptrdiff_t>(x); }

  static int RoundUp8(int n) { return (n + 7) & ~7; }

  // The first row from `from` down that holds heat; H when none does. Every
  // row above `from` holds only zeros.
  int FirstHotRowFrom(int from) const {
    for (int y = from; y < height_; ++y) {
      if (!Ops::AllZero(CellRow(y), width_)) return y;
    }
    return height_;
  }

  // The cells from `offset` on of the 16 columns from x on in a ring; one
  // base and constant steps unless the columns wrap around the ring's end.
  static void ColumnsOf(std::int16_t* ring, int x, int offset, std::int16_t* (&columns)[16]) {
    const int slot = x & (kRing - 1);
    if (slot <= kRing - 16) {
      std::int16_t* base = ring + static_cast<std::ptrdiff_t>(slot) * kDepth + offset;
#pragma GCC unroll 16
      for (int c = 0; c < 16; ++c) columns[c] = base + c * kDepth;
    } else {
      for (int c = 0; c < 16; ++c) {
        columns[c] = ring + static_cast<std::ptrdiff_t>((x + c) & (kRing - 1)) * kDepth + offset;
      }
    }
  }

  // A cold strip: every cell the strip's cells read is 0 -- the strip's own
  // rows (columns 0 ... W-1), and the two rows below it both before the sweep
  // (kept aside) and after it (in the field by now). Then every swept cell
  // becomes Cool(0) = 0, column by column from the left, so the field stays
  // as it is, every pixel gets table[0], and the rows kept aside for the
  // strip above (its top two rows) are the zeros already kept. In a burning
  // field the heat dies out about a hundred rows above the bottom, so most
  // strips of a frame are cold. The cheapest tests come first: the kept
  // rows, then the rows from the bottom up, where heat is likeliest.
  // The strip's own rows above zeroAbove_ are known to hold 0 and need no
  // look; the two rows below it were swept already and always get one.
  bool StripIsCold() const {
    if (!Ops::AllZero(keptTop_, 2 * width_)) return false;
    for (int y = top_ + kRows + 1; y >= top_ + kRows; --y) {
      if (!Ops::AllZero(CellRow(y), width_)) return false;
    }
    int first = top_ < 0 ? 0 : top_;
    if (first < zeroAbove_) first = zeroAbove_;
    for (int y = top_ + kRows - 1; y >= first; --y) {
      if (!Ops::AllZero(CellRow(y), width_)) return false;
    }
    return true;
  }

  void PaintColdStrip() const {
    const std::int32_t cold = table_[0];
    for (int y = top_ < 1 ? 1 : top_; y <= top_ + kRows - 1; ++y) Ops::Fill(surface_.Row(y) + 1, width_ - 2, cold);
  }

  // At step t unit j sweeps column t - (kUnits - 1 - j); after the steps
  // before t, columns 1 ... t - kUnits are finished.
  void SweepStrip() {
    for (int group = 0; group < kGroups; ++group) stored_[group] = false;
    const int last = width_ - 2;
    const int steps = last + kUnits - 1;
    int loaded = 0;
    int stored = 1;
    for (int t = 1; t <= steps;) {
      const int end = t + kChunk < steps + 1 ? t + kChunk : steps + 1;
      // Step end - 1 reads up to column end.
      const int loadEnd = RoundUp8(end + 1) < width_ ? RoundUp8(end + 1) : width_;
      LoadColumns(loaded, loadEnd);
      if (loaded == 0) {
        // Column 0 is never swept: after equals before.
        for (int i = 0; i < kRows; ++i) After(0)[i] = Before(0)[i];
#pragma GCC unroll 16
        for (int unit = 0; unit < kUnits; ++unit) left_[unit] = LoadUnit(After(0) + kUnitCells * unit);
      }
      loaded = loadEnd;
      SweepSteps(t, end);
      const int finished = end - kUnits + 1;  // columns below this are done
      const int storeEnd = end > steps ? width_ - 1 : 1 + ((finished - 1) & ~7);
      if (storeEnd > stored) {
        StoreColumns(stored, storeEnd);
        stored = storeEnd;
      }
      t = end;
    }
    // The strip's top groups that held only zeros and kept them: the rows
    // above the first other one hold no heat.
    hotFrom_ = top_;
    for (int group = 0; group < kGroups && !stored_[group] && top_ + 8 * group + 7 < zeroAbove_; ++group) {
      hotFrom_ = top_ + 8 * (group + 1);
    }
  }

  // Copies columns [begin, end) of the strip's rows into column order (rows
  // above the field, in the top strip, read row 0: their lanes are swept but
  // never stored), and below them the two rows under the strip, before and
  // after the sweep. `begin` is a multiple of 8.
  void LoadColumns(int begin, int end) {
    for (int x = begin; x < end; ++x) {
      Before(x)[kRows] = KeptTop(x)[0];
      Before(x)[kRows + 1] = KeptTop(x)[1];
      After(x)[kRows] = static_cast<std::int16_t>(CellRow(top_ + kRows)[x]);
      After(x)[kRows + 1] = static_cast<std::int16_t>(CellRow(top_ + kRows + 1)[x]);
    }
    for (int group = 0; group < kGroups; ++group) {
      // Rows known to hold 0 need not be read.
      if (top_ + 8 * group + 7 < zeroAbove_) {
        for (int x = begin; x < end; ++x) std::memset(Before(x) + 8 * group, 0, 8 * sizeof(std::int16_t));
        continue;
      }
      const Cell* rows[8];
#pragma GCC unroll 8
      for (int r = 0; r < 8; ++r) {
        const int y = top_ + 8 * group + r;
        rows[r] = CellRow(y < 0 ? 0 : y);
      }
      int x = begin;
      if constexpr (kWide) {
        for (; x + 16 <= end; x += 16) {
          std::int16_t* columns[16];
          ColumnsOf(before_, x, 8 * group, columns);
          if (prefetch_ && x + kAhead < width_) {
#pragma GCC unroll 8
            for (int r = 0; r < 8; ++r) __builtin_prefetch(rows[r] + x + kAhead, 0);
          }
          Ops::LoadWide(rows, x, columns);
        }
      }
      for (; x + 8 <= end; x += 8) {
        if (!kWide && prefetch_ && x + kAhead < width_) {
#pragma GCC unroll 8
          for (int r = 0; r < 8; ++r) __builtin_prefetch(rows[r] + x + kAhead, 0);
        }
        V block[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) block[r] = Ops::LoadCells(rows[r] + x);
        Ops::Transpose(block);
        std::int16_t* columns[16];
        ColumnsOf(before_, x, 8 * group, columns);
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) Ops::Store(columns[c], block[c]);
      }
      for (; x < end; ++x) {
        for (int r = 0; r < 8; ++r) Before(x)[8 * group + r] = static_cast<std::int16_t>(rows[r][x]);
      }
    }
    // The strip above needs this strip's two top rows as they are now.
    for (int x = begin; x < end; ++x) {
      KeptTop(x)[0] = Before(x)[0];
      KeptTop(x)[1] = Before(x)[1];
    }
  }

  // A unit's cells in one register, and the operations on it.
  using U = typename UnitOf<Ops>::Type;
  static constexpr int kUnitCells = 8 * kLanes;
  static U LoadUnit(const std::int16_t* p) {
    if constexpr (kLanes == 1) {
      return Ops::Load(p);
    } else {
      return Ops::LoadUnit(p);
    }
  }
  static void StoreUnit(std::int16_t* p, U u) {
    if constexpr (kLanes == 1) {
      Ops::Store(p, u);
    } else {
      Ops::StoreUnit(p, u);
    }
  }

  // One unit's cells of one column. `here` and `right` point at the unit's
  // cells of this column and the next as the sweep found them, `done` at
  // its cells of the previous column after the sweep, and `left` holds
  // those same cells; it becomes this column's, also stored at `out`.
  static void Step(const std::int16_t* here, const std::int16_t* right, const std::int16_t* done, std::int16_t* out,
                   U& left) {
    // The two cells below each group in the previous column, already swept:
    // for all but the unit's lowest group, the cells of the group below it
    // in `left` (Ops::Below takes them from there and the rest from memory).
    U below;
    if constexpr (kLanes == 1) {
      below = Ops::Load(done + 8);
    } else {
      below = Ops::Below(left, done + kUnitCells);
    }
    // Left column: rows i, i+1, i+2 of every lane.
    const U pairs = Ops::Add(left, Ops::Shift1(left, below));
    const U belowPairs = Ops::Add(below, Ops::ShiftOut(below));
    const U leftSum = Ops::Add(left, Ops::Shift1(pairs, belowPairs));
    const U ownSum = Ops::Add(LoadUnit(here + 1), LoadUnit(here + 2));
    const U rightSum = Ops::Add(Ops::Add(LoadUnit(right), LoadUnit(right + 1)), LoadUnit(right + 2));
    left = Ops::Cool(Ops::Add(leftSum, Ops::Add(ownSum, rightSum)));
    StoreUnit(out, left);
  }

  void Step(int unit, int x, U& left) const {
    const int offset = kUnitCells * unit;
    Step(Before(x) + offset, Before(x + 1) + offset, After(x - 1) + offset, After(x) + offset, left);
  }

  // Every unit, all inside the field: unit j sweeps column t - (kUnits - 1 -
  // j), so the step touches columns t - kUnits ... t + 1 only.
  void FullStep(int t, U* left) const {
    const std::int16_t* before[static_cast<std::size_t>(kUnits + 2)];
    std::int16_t* after[static_cast<std::size_t>(kUnits + 2)];
#pragma GCC unroll 16
    for (int k = 0; k < kUnits + 2; ++k) {
      before[k] = Before(t - kUnits + k);
      after[k] = After(t - kUnits + k);
    }
    FullStep(before, after, left);
  }

  // The same when the step's columns lie in the ring without wrapping
  // around its end (all but a few steps in every kRing): then every address
  // is one base plus a constant.
  static void ContiguousStep(const std::int16_t* before, std::int16_t* after, U* left) {
    const std::int16_t* beforeColumns[static_cast<std::size_t>(kUnits + 2)];
    std::int16_t* afterColumns[static_cast<std::size_t>(kUnits + 2)];
#pragma GCC unroll 16
    for (int k = 0; k < kUnits + 2; ++k) {
      beforeColumns[k] = before + k * kDepth;
      afterColumns[k] = after + k * kDepth;
    }
    FullStep(beforeColumns, afterColumns, left);
  }

  static void FullStep(const std::int16_t* const* before, std::int16_t* const* after, U* left) {
#pragma GCC unroll 16
    for (int unit = 0; unit < kUnits; ++unit) {
      // Column t - (kUnits - 1 - unit) is entry unit + 1.
      const int offset = kUnitCells * unit;
      Step(before[unit + 1] + offset, before[unit + 2] + offset, after[unit] + offset, after[unit + 1] + offset,
           left[unit]);
    }
  }

  void SweepSteps(int begin, int end) {
    // A local copy, so that the units' cells stay in registers rather than
    // being reloaded after every store to the scratch.
    U left[static_cast<std::size_t>(kUnits)];
#pragma GCC unroll 16
    for (int unit = 0; unit < kUnits; ++unit) left[unit] = left_[unit];
    const int last = width_ - 2;
    for (int t = begin; t < end; ++t) {
      if (t >= kUnits && t <= last) {
        const int slot = (t - kUnits) & (kRing - 1);
        if (slot <= kRing - (kUnits + 2)) {
          ContiguousStep(before_ + static_cast<std::ptrdiff_t>(slot) * kDepth,
                         after_ + static_cast<std::ptrdiff_t>(slot) * kDepth, left);
        } else {
          FullStep(t, left);
        }
      } else {
#pragma GCC unroll 16
        for (int unit = 0; unit < kUnits; ++unit) {
          const int x = t - (kUnits - 1 - unit);
          if (x >= 1 && x <= last) Step(unit, x, left[unit]);
        }
      }
    }
#pragma GCC unroll 16
    for (int unit = 0; unit < kUnits; ++unit) left_[unit] = left[unit];
  }

  // Copies the swept cells of columns [begin, end) back into the field's
  // rows (rows 1 and below only) and writes their pixels. `begin` is 1 more
  // than a multiple of 8.
  void StoreColumns(int begin, int end) {
    for (int group = 0; group < kGroups; ++group) {
      const int firstRow = top_ + 8 * group;
      if (firstRow + 7 < 1) continue;
      // Rows that held only zeros, and pixels of table[0] with them: where
      // they still hold zeros, nothing changes.
      const bool mayPass = firstRow >= 1 && firstRow + 7 < zeroAbove_;
      if (!mayPass) stored_[group] = true;
      int x = begin;
      if constexpr (kWide) {
        Cell* rows[8];
        std::int32_t* pixels[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
          const int y = firstRow + r;
          rows[r] = y < 1 ? nullptr : CellRow(y);
          pixels[r] = y < 1 ? nullptr : surface_.Row(y);
        }
        for (; x + 16 <= end; x += 16) {
          std::int16_t* columns[16];
          ColumnsOf(after_, x, 8 * group, columns);
          if (mayPass && AllZero(columns, 16)) continue;
          stored_[group] = true;
          if (prefetch_ && x + kAhead < width_ && rows[0] != nullptr) {
#pragma GCC unroll 8
            for (int r = 0; r < 8; ++r) __builtin_prefetch(pixels[r] + x + kAhead, 1);
          }
          Ops::StoreWide(columns, rows, pixels, x, table_);
        }
      }
      for (; x + 8 <= end; x += 8) {
        V block[8];
        std::int16_t* columns[16];
        ColumnsOf(after_, x, 8 * group, columns);
        if (mayPass && AllZero(columns, 8)) continue;
        stored_[group] = true;
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) block[c] = Ops::Load(columns[c]);
        Ops::Transpose(block);
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
          const int y = firstRow + r;
          if (y < 1) continue;
          if (!kWide && prefetch_ && x + kAhead < width_) __builtin_prefetch(surface_.Row(y) + x + kAhead, 1);
          Ops::StoreCells(CellRow(y) + x, block[r]);
          Ops::MapPixels(surface_.Row(y) + x, block[r], table_);
        }
      }
      for (; x < end; ++x) {
        std::int16_t* column[16] = {After(x) + 8 * group};
        if (mayPass && AllZero(column, 1)) continue;
        stored_[group] = true;
        for (int r = 0; r < 8; ++r) {
          const int y = firstRow + r;
          if (y < 1) continue;
          const std::int16_t v = After(x)[8 * group + r];
          CellRow(y)[x] = static_cast<Cell>(v);
          surface_.Row(y)[x] = table_[static_cast<std::size_t>(v)];
        }
      }
    }
  }

  // Whether the first `count` columns of a group's swept cells hold only
  // zeros: cells are 0 ... 254, so their sum is 0 just when they are.
  static bool AllZero(std::int16_t* const (&columns)[16], int count) {
    V sum = Ops::Load(columns[0]);
    for (int c = 1; c < count; ++c) sum = Ops::Add(sum, Ops::Load(columns[c]));
    std::int16_t lanes[8];
    Ops::Store(lanes, sum);
    std::uint64_t low = 0, high = 0;
    std::memcpy(&low, lanes, sizeof low);
    std::memcpy(&high, lanes + 4, sizeof high);
    return (low | high) == 0;
  }

  HeatField<Cell>& field_;
  const ColorTable& tableRef_;
  StripScratch& scratch_;
  Cell* cells_;
  std::ptrdiff_t rowLength_;
  int width_;
  int height_;
  bool prefetch_;
  const std::int32_t* table_;
  PixelSurface surface_;
  std::int16_t* before_;
  std::int16_t* after_;
  std::int16_t* keptTop_;
  int top_ = 0;
  // Every cell of the rows above this one was 0 when the sweep began.
  int zeroAbove_ = kNothingKnownCold;
  // Which of the strip's groups had cells stored.
  bool stored_[static_cast<std::size_t>(kGroups)] = {};
  // In the last strip swept, the first row that may hold heat.
  int hotFrom_ = 0;
  U left_[static_cast<std::size_t>(kUnits)] = {};
};

// Grows the calling thread's scratch to what a sweep with Ops of a field
// `fieldWidth` wide needs; the scratch's shape is the same for both cell types.
template <class Ops>
StripScratch& ReserveStrips(std::size_t fieldWidth) {
  using Job = StripJob<Ops, std::int16_t>;
  static_assert(Job::kRing == StripJob<Ops, std::int32_t>::kRing && Job::kDepth == StripJob<Ops, std::int32_t>::kDepth);
  StripScratch& scratch = ThreadScratch();
  scratch.Reserve(Job::kRing, Job::kDepth, fieldWidth);
  return scratch;
}

// Sweeps the field; with `coldAbove`, only its strips that may change, up to
// the first cold strip at or above that row (engine::PropagateAndMap with a
// bound, which has already counted the rows phases 1 and 2 write). Returns a
// row above which every cell is 0.
template <class Ops, typename Cell>
int SweepInStrips(HeatField<Cell>& field, const ColorTable& table, const PixelSurface& surface,
                  int coldAbove = kNothingKnownCold) {
  if (field.Width() < 3 || field.Height() < 4) return 0;
  StripScratch& scratch = ReserveStrips<Ops>(static_cast<std::size_t>(field.Width()));
  return StripJob<Ops, Cell>(field, table, surface, scratch).Sweep(coldAbove);
}

}  // namespace
}  // namespace engine::fast
