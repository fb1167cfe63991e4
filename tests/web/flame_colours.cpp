// flame_colours fire|emberlux: the colours of that program's flame table as a
// screen shows them, one 0xRRGGBB per line in hex, for the browser tests.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "emberlux/GDIPlusAPI.h"
#include "fire/dib_colour.h"
#include "engine/color_table.h"

namespace {

// The colours of a flame table in the given encoding as a screen shows them:
// 0x00RRGGBB, whatever the encoding's top byte.
std::set<std::uint32_t> ScreenColours(engine::ColorEncoder encode) {
  engine::ColorTable table{};
  engine::CreateColorTable(table, encode);
  std::set<std::uint32_t> colours;
  for (const auto entry : table) {
    colours.insert(static_cast<std::uint32_t>(entry) & 0x00FFFFFFu);
  }
  return colours;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "fire") != 0 && std::strcmp(argv[1], "emberlux") != 0)) {
    std::fprintf(stderr, "usage: flame_colours fire|emberlux\n");
    return 2;
  }
  const bool fire = std::strcmp(argv[1], "fire") == 0;
  const auto colours = fire ? ScreenColours(DibColour) : ScreenColours([](std::int32_t colour) {
    return GDIPlusAPI::RgbToArgb(colour, 255);
  });
  for (const std::uint32_t colour : colours) {
    std::printf("%06x\n", static_cast<unsigned>(colour));
  }
  return 0;
}
