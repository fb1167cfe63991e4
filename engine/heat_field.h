#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/color_table.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"

namespace engine {

// The fire's whole state: one heat value per pixel, W columns by H rows, row
// 0 at the top. Cell (x, y) is element y * RowLength() + x of the storage, so
// rows may be longer than W and there may be more rows than H.
template <typename Cell>
class HeatField {
 public:
  using CellType = Cell;

  HeatField(int width, int height, int rowLength, int rowCount)
      : width_(width),
        height_(height),
        rowLength_(rowLength),
        rowCount_(rowCount),
        cells_(static_cast<std::size_t>(rowLength) * static_cast<std::size_t>(rowCount), Cell{0}) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int RowLength() const { return rowLength_; }
  int RowCount() const { return rowCount_; }

  Cell* Data() { return cells_.data(); }
  const Cell* Data() const { return cells_.data(); }
  std::size_t StorageSize() const { return cells_.size(); }

  Cell& At(int x, int y) { return cells_[Index(x, y)]; }
  Cell At(int x, int y) const { return cells_[Index(x, y)]; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(y) * rowLength_ + x);
  }

  int width_;
  int height_;
  int rowLength_;
  int rowCount_;
  std::vector<Cell> cells_;
};

// Fire: W * H signed 32-bit cells, rows of exactly W cells.
using FireHeatField = HeatField<std::int32_t>;
// Emberlux_: signed 16-bit cells in a zero-filled grid of 401 row records of
// 501 cells, grown for larger windows to max(401, H) records of
// max(501, W + 1) cells, so that a spark touching column W stays inside.
using EmberluxHeatField = HeatField<std::int16_t>;

// The fields as the windows make them at load, zero-filled. Making one also
// readies the calling thread's sweep for its width (PropagateAndMap, with the
// kernel selected now), so that no frame allocates, the first one included.
FireHeatField MakeFireHeatField(int width, int height);
EmberluxHeatField MakeEmberluxHeatField(int width, int height);

// Phases 1 and 2 take any UniformSource; the overloads for RandomSource, the
// programs' own source, give the same cells from the same draws without a
// virtual call per draw.

// Phase 1: fresh heat 80 ... 105 in the three bottom rows, three draws per
// column from left to right (Fire: rows H-1, H-2, H-3; Emberlux_: H-3, H-2, H-1).
void SeedBottomRows(FireHeatField& field, UniformSource& random);
void SeedBottomRows(FireHeatField& field, RandomSource& random);
void SeedBottomRows(EmberluxHeatField& field, UniformSource& random);
void SeedBottomRows(EmberluxHeatField& field, RandomSource& random);

// Phase 2: 1 ... 51 sparks, each a 3 x 3 block of 255 in the bottom rows,
// addressed through the storage without clipping to the visible field.
void ScatterSparks(FireHeatField& field, UniformSource& random);
void ScatterSparks(FireHeatField& field, RandomSource& random);
void ScatterSparks(EmberluxHeatField& field, UniformSource& random);
void ScatterSparks(EmberluxHeatField& field, RandomSource& random);

// Phase 3: the in-place sweep, columns 1 ... W-2 outside, rows 1 ... H-3
// inside; every swept cell becomes the cooled average of its eight neighbours
// on its own row and the two below, and its pixel gets that value's colour.
// The surface must hold at least W x H pixels.
void PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void PropagateAndMap(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);

// Phase 3 of Fire's field, sweeping only the rows that can change. It needs
// every cell of rows 0 ... coldAbove - 1 to be 0, apart from what phases 1
// and 2 wrote since (coldAbove: H for a fresh field, else what the last call
// returned), and every interior pixel to hold the colour of its cell as the
// last sweep left it (as it does when the surface starts filled with
// table[0] over a fresh field and only these sweeps write it). A strip of
// rows that reads only zeros keeps its cells 0 and its pixels table[0]: the
// sweep passes over it, and stops at the first one at or above coldAbove,
// above which every strip is such a strip. Field and surface then equal the
// whole sweep's. Returns the first row that holds heat after the sweep (H
// when none does): the next call's coldAbove. Pixels change only where heat
// is or was, in the rows from the lower of coldAbove and that row down.
int PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove);

namespace reference {
// The plain loop, written straight from the sweep's definition: the result
// every faster sweep must reproduce bit for bit.
void PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void PropagateAndMap(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
}  // namespace reference

}  // namespace engine
