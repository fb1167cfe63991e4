// flame_colours fire|emberlux: the colours of that program's flame table as a
// screen shows them, one 0xRRGGBB per line in hex, for the browser tests.

#include <cstdio>
#include <cstring>

#include "emberlux/GDIPlusAPI.h"
#include "fire/dib_colour.h"
#include "support/flame_colours.h"

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "fire") != 0 && std::strcmp(argv[1], "emberlux") != 0)) {
    std::fprintf(stderr, "usage: flame_colours fire|emberlux\n");
    return 2;
  }
  const bool fire = std::strcmp(argv[1], "fire") == 0;
  const auto colours = fire ? gui_test::ScreenColours(DibColour) : gui_test::ScreenColours([](std::int32_t colour) {
    return GDIPlusAPI::RgbToArgb(colour, 255);
  });
  for (const std::uint32_t colour : colours) {
    std::printf("%06x\n", static_cast<unsigned>(colour));
  }
  return 0;
}
