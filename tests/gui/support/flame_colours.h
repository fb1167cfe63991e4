#pragma once

#include <cstdint>
#include <set>

#include "engine/color_table.h"

namespace gui_test {

// The colours of a flame table in the given encoding as a screen shows them:
// 0x00RRGGBB, whatever the encoding's top byte.
inline std::set<std::uint32_t> ScreenColours(engine::ColorEncoder encode) {
  engine::ColorTable table{};
  engine::CreateColorTable(table, encode);
  std::set<std::uint32_t> colours;
  for (const auto entry : table) {
    colours.insert(static_cast<std::uint32_t>(entry) & 0x00FFFFFFu);
  }
  return colours;
}

}  // namespace gui_test
