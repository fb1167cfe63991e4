#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "engine/color_table.h"

struct GifFileType;

namespace fire_render {

// Streams frames into a looping animated GIF of 256 colours whose palette is
// the colour table: palette entry i is the colour of table entry i, so a
// frame's heat values are its pixel indices and no colour is lost. Frames
// are shown 25 ms each on average: a GIF delay counts hundredths of a
// second, so the delays alternate 2, 3, 2, 3, ... Every method throws
// RenderError if giflib or the file fails.
class GifWriter {
 public:
  GifWriter(std::FILE* file, int width, int height, const engine::ColorTable& table);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // One full frame of W x H indices, row by row. giflib masks each index to
  // the palette's bit depth in place; at 8 bits that changes nothing.
  void AddFrame(std::span<std::uint8_t> indices);

  // Writes the trailer and releases giflib's state.
  void Finish();

  // Where giflib's output goes, and the errno of the first failed write.
  struct Sink {
    std::FILE* file;
    int error;
  };

  // Frame k's delay in hundredths of a second.
  static int FrameDelay(std::int64_t frameIndex) { return frameIndex % 2 == 0 ? 2 : 3; }

 private:
  void WriteHeader(const engine::ColorTable& table);
  void Check(int status, const char* what);

  Sink sink_;
  GifFileType* gif_ = nullptr;
  int width_;
  int height_;
  std::int64_t frames_ = 0;
};

}  // namespace fire_render
