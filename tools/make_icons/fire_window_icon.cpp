/*
 * Copies the flame pictures from the fire code into IconImage, the form that the .ico and PNG
 * writers take.
 */
#include "tools/make_icons/fire_window_icon.h"

#include "fire/fire_icon.h"

namespace make_icons {

IconImage FireWindowIcon() {
  const fire::FireIconImage flame = fire::MakeFireIcon();
  IconImage image;
  image.width = fire::kIconSize;
  image.height = fire::kIconSize;
  image.bitCount = 8;
  // Copying by iterators leaves the source free to use another container type than IconImage's
  // vectors.
  image.palette.assign(flame.palette.begin(), flame.palette.end());
  image.indices.assign(flame.indices.begin(), flame.indices.end());
  image.transparent.assign(flame.transparent.begin(), flame.transparent.end());
  return image;
}

// Does not check size itself; WriteFirePng rejects values out of range before calling.
IconImage FireIconAt(int size) {
  const fire::FireIconPicture flame = fire::DrawFireIcon(size);
  IconImage image;
  image.width = flame.size;
  image.height = flame.size;
  image.bitCount = 8;
  image.palette.assign(flame.palette.begin(), flame.palette.end());
  image.indices = flame.indices;
  image.transparent = flame.transparent;
  return image;
}

}  // namespace make_icons
