#pragma once

// Which rows of each shared-memory buffer of a window are behind the
// picture. A frame that changes only a band of rows (the screen saver's fire
// on a big screen) then costs a copy of those rows into the buffer it goes
// out in, not of the whole picture. Every buffer hears of every frame's
// rows, also while the compositor holds it, so that each one catches up on
// what it missed when its turn comes. A new buffer is all zeros (black):
// rows of zeros in the picture need not be written to it, so its memory is
// only touched where the picture has shown something. Backend-internal.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::wayland {

class BufferRows {
 public:
  // For buffers of `height` rows.
  explicit BufferRows(int height);

  // A new buffer, all zeros: every row behind. Returns its number (0, 1, ...).
  std::size_t Add();

  // Rows [top, bottom) of the picture have changed: every buffer is behind
  // on them.
  void Changed(int top, int bottom);

  // Brings buffer `number`'s memory up to `picture` (rows of `width` words
  // each, in both): copies each row it is behind on; then it is behind on
  // none.
  void CatchUp(std::size_t number, std::uint32_t* buffer, const std::uint32_t* picture, int width);

 private:
  struct Rows {
    std::vector<std::uint8_t> behind;  // a flag a row
    bool zeros = true;
  };

  int height_;
  std::vector<Rows> buffers_;
};

}  // namespace platform::wayland
