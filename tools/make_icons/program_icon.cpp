#include "tools/make_icons/program_icon.h"

#include <cstddef>
#include <cstdint>

namespace make_icons {

namespace {

// What each pixel of the glyph is, before it gets a palette's colour.
enum class Part : std::uint8_t { Background, Outline, TitleBar, TitleButton, Client, Shadow };

// The glyph's edges, inclusive, for one icon size.
struct Layout {
  int size;
  int left, top, right, bottom;  // the window's outline
  int titleBottom;               // last row of the title bar
  int buttonLeft, buttonRight;   // the button on the title bar's right
};

constexpr Layout kLarge{32, 1, 3, 29, 28, 8, 23, 27};
constexpr Layout kSmall{16, 0, 1, 14, 13, 4, 10, 12};

Part PartAt(const Layout& l, int x, int y) {
  const bool inWindow = x >= l.left && x <= l.right && y >= l.top && y <= l.bottom;
  if (inWindow) {
    if (x == l.left || x == l.right || y == l.top || y == l.bottom) return Part::Outline;
    if (y <= l.titleBottom) {
      const bool onButton = x >= l.buttonLeft && x <= l.buttonRight && y > l.top + 1 && y < l.titleBottom;
      return onButton ? Part::TitleButton : Part::TitleBar;
    }
    return Part::Client;
  }
  // A one-pixel shadow to the right and below.
  const bool rightShadow = x == l.right + 1 && y > l.top && y <= l.bottom + 1;
  const bool bottomShadow = y == l.bottom + 1 && x > l.left && x <= l.right + 1;
  return rightShadow || bottomShadow ? Part::Shadow : Part::Background;
}

// The 16-colour palette in its usual order.
const std::vector<std::uint32_t> kSixteenColours{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

std::uint8_t SixteenColourIndex(Part part) {
  switch (part) {
    case Part::Outline: return 0;      // black
    case Part::TitleBar: return 4;     // navy
    case Part::TitleButton: return 7;  // silver
    case Part::Client: return 15;      // white
    case Part::Shadow: return 8;       // grey
    case Part::Background: break;
  }
  return 0;
}

std::uint8_t MonochromeIndex(Part part) {
  // Black lines and title bar on a white window; the button stays white.
  return part == Part::Client || part == Part::TitleButton ? 1 : 0;
}

IconImage Draw(const Layout& layout, int bitCount) {
  IconImage image;
  image.width = layout.size;
  image.height = layout.size;
  image.bitCount = bitCount;
  image.palette = bitCount == 1 ? std::vector<std::uint32_t>{0x000000, 0xFFFFFF} : kSixteenColours;
  for (int y = 0; y < layout.size; ++y) {
    for (int x = 0; x < layout.size; ++x) {
      const Part part = PartAt(layout, x, y);
      image.indices.push_back(bitCount == 1 ? MonochromeIndex(part) : SixteenColourIndex(part));
      image.transparent.push_back(part == Part::Background ? 1 : 0);
    }
  }
  return image;
}

}  // namespace

std::vector<IconImage> GenericProgramIcon() {
  return {Draw(kLarge, 1), Draw(kLarge, 4), Draw(kSmall, 4)};
}

}  // namespace make_icons
