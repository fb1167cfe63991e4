/*
 * Unpacks the surface words into a packed RGB buffer, lets libpng encode it in one call, and turns
 * a failure into a RenderError.
 */
#include "tools/fire_render/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fire_render/pending_output.h"
#include "tools/fire_render/pixel_rgb.h"

namespace fire_render {

void WritePng(std::FILE* file, int width, int height, std::span<const std::int32_t> surface) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(3 * surface.size());
  for (const std::int32_t word : surface) {
    for (const std::uint8_t component : PixelRgb(word)) rgb.push_back(component);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Cleared so that an errno read after a failure is not left from an earlier call.
  errno = 0;
  // The zero stride means packed rows of 3 * width bytes, so the surface must hold at least width
  // * height words.
  if (png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) == 0) {
    // A failed write says why better than libpng's "Write Error".
    const int error = std::ferror(file) != 0 ? errno : 0;
    const std::string message = image.message;
    png_image_free(&image);
    throw RenderError(error != 0 ? std::strerror(error) : "PNG: " + message);
  }
}

}  // namespace fire_render
