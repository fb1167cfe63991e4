#pragma once

// The fields the frame-step benchmarks sweep, shared by fire_bench (Google
// Benchmark) and fire_step_timing (its own timing, for WebAssembly).

#include "engine/color_table.h"
#include "engine/heat_field.h"

namespace bench {

struct Size {
  int width;
  int height;
};

// The two contents a sweep is timed on. The fast sweep passes over cold
// strips (every cell they read 0) without sweeping them, so its speed
// depends on what the field holds:
//   burning  a field as a window sweeps it: 300 real frames (seeds, sparks,
//            sweep), by when the height of the flames has settled (after 30
//            frames they reach only about 60 rows, later about 95), then the
//            seeds and sparks of the next frame;
//   random   every cell of the storage 0 ... 255: nothing is cold, the
//            worst case.
enum class Content { kBurning, kRandom };
inline constexpr Content kContents[] = {Content::kBurning, Content::kRandom};
const char* ContentName(Content content);

// The colour table the benchmarks map with (each heat value's own grey).
engine::ColorTable GreyTable();

// The field a benchmark starts from, made once per size and content (the
// burning one takes a few seconds at 3840x2160). Defined for
// engine::FireHeatField and engine::EmberluxHeatField.
template <typename Field>
const Field& StartField(Size size, Content content);

}  // namespace bench
