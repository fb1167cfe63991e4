/*
 * Turns the icon resources of an executable into plain numbers: the group's list of images, where
 * iconId tells which resource holds each image, and the header that opens such an image. Fields
 * wider than a byte go through the bounds-checked ReadU16 and ReadU32, so truncated data throws.
 */
#include "icon_group.h"

#include <stdexcept>

#include "pe_image.h"

namespace windows_test {

std::vector<IconGroupEntry> ParseIconGroup(const std::vector<std::uint8_t>& data) {
  if (ReadU16(data, 0) != 0 || ReadU16(data, 2) != 1) throw std::runtime_error("not an icon group");
  const std::size_t count = ReadU16(data, 4);
  // The data[...] reads below have no bounds check of their own and rely on this; two entries need
  // 6 + 28 = 34 bytes.
  if (data.size() < 6 + 14 * count) throw std::runtime_error("icon group shorter than its entries");
  std::vector<IconGroupEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 14 * i;
    IconGroupEntry entry;
    entry.width = data[at] == 0 ? 256 : data[at];
    entry.height = data[at + 1] == 0 ? 256 : data[at + 1];
    entry.colourCount = data[at + 2];
    entry.bitCount = ReadU16(data, at + 6);
    entry.iconId = ReadU16(data, at + 12);
    entries.push_back(entry);
  }
  return entries;
}

IconBitmapHeader ParseIconBitmapHeader(const std::vector<std::uint8_t>& data) {
  if (ReadU32(data, 0) != 40) throw std::runtime_error("icon image without a BITMAPINFOHEADER");
  IconBitmapHeader header;
  header.width = static_cast<int>(ReadU32(data, 4));
  header.height = static_cast<int>(ReadU32(data, 8)) / 2;  // colour bitmap and mask
  header.bitCount = ReadU16(data, 14);
  return header;
}

}  // namespace windows_test
