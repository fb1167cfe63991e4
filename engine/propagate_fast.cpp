#include "engine/heat_field.h"

namespace engine {

void PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  reference::PropagateAndMap(field, table, surface);
}

void PropagateAndMap(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  reference::PropagateAndMap(field, table, surface);
}

}  // namespace engine
