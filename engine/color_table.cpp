#include "engine/color_table.h"

namespace engine {
namespace {

constexpr std::int32_t Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

}  // namespace

std::int32_t FlameColourValue(int i) {
  if (i <= 10) return Rgb(0, 0, 8 * i);                  // black to dark blue
  if (i <= 20) return Rgb(8 * (i - 10), 0, 8 * (20 - i));  // dark blue to dark red
  if (i <= 41) return Rgb(8 * (i - 10), 0, 0);            // dark red to (248, 0, 0)
  if (i <= 73) return Rgb(255, 8 * (i - 42), 0);          // red to (255, 248, 0)
  if (i <= 105) return Rgb(255, 255, 8 * (i - 74));       // yellow to (255, 255, 248)
  return Rgb(255, 255, 255);                              // white
}

void CreateColorTable(ColorTable& table, ColorEncoder encode) {
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = FlameColourValue(i);
  }
  for (auto& entry : table) {
    entry = encode(entry);
  }
}

}  // namespace engine
