#include "tools/fire_render/render_options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace fire_render {
namespace {

constexpr std::int64_t kMaxFrames = std::numeric_limits<std::int32_t>::max();

// Parses a plain decimal number: digits only, no sign, no spaces, no
// trailing text, within [0, max].
template <typename Number>
bool ParseDecimal(std::string_view text, Number max, Number& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  Number parsed{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc{} || end != text.data() + text.size() || parsed > max) return false;
  value = parsed;
  return true;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// "WxH" with both sides plain decimal numbers.
std::string ParseSize(std::string_view text, RenderOptions& options) {
  const std::string bad = "malformed size " + Quoted(text) + " (expected WxH, for example 494x368)";
  const auto cross = text.find('x');
  if (cross == std::string_view::npos) return bad;
  const std::string_view widthText = text.substr(0, cross);
  const std::string_view heightText = text.substr(cross + 1);
  for (std::string_view side : {widthText, heightText}) {
    if (side.empty() || side.find_first_not_of("0123456789") != std::string_view::npos) return bad;
  }
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
  if (!ParseDecimal(widthText, limit, width) || !ParseDecimal(heightText, limit, height) ||
      width * height > kMaxPixels) {
    return "size " + std::string(text) + " is too large (at most " + std::to_string(kMaxPixels) + " pixels)";
  }
  if (width < 3 || height < 5) {
    return "size " + std::string(text) + " is too small (the fire needs at least 3 columns and 5 rows)";
  }
  options.width = static_cast<int>(width);
  options.height = static_cast<int>(height);
  return {};
}

std::string ParseVariant(std::string_view text, RenderOptions& options) {
  if (text == "fire") {
    options.variant = Variant::Fire;
  } else if (text == "emberlux") {
    options.variant = Variant::Emberlux;
  } else {
    return "unknown variant " + Quoted(text) + " (expected fire or emberlux)";
  }
  return {};
}

std::string ParseFrames(std::string_view text, RenderOptions& options) {
  if (text.starts_with('-') && text.size() > 1) return "negative frame count " + Quoted(text);
  if (!ParseDecimal(text, kMaxFrames, options.frames)) {
    return "malformed frame count " + Quoted(text) + " (expected a whole number from 0 to " +
           std::to_string(kMaxFrames) + ")";
  }
  return {};
}

std::string ParseSeed(std::string_view text, RenderOptions& options) {
  if (!ParseDecimal(text, std::numeric_limits<std::uint32_t>::max(), options.seed)) {
    return "malformed seed " + Quoted(text) + " (expected a whole number from 0 to 4294967295)";
  }
  options.seedGiven = true;
  return {};
}

std::string ParsePath(std::string_view name, std::string_view text, std::optional<std::string>& path) {
  if (text.empty()) return "--" + std::string(name) + " needs a file name";
  path = std::string(text);
  return {};
}

// Checks that need the whole command line.
std::string CheckTogether(const RenderOptions& options) {
  const std::optional<std::string>* outputs[] = {&options.png, &options.gif, &options.rawField, &options.rawPixels};
  bool any = false;
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    if (!outputs[i]->has_value()) continue;
    any = true;
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      if (outputs[j]->has_value() && **outputs[i] == **outputs[j]) {
        return "the file " + Quoted(**outputs[i]) + " is given for two outputs";
      }
    }
  }
  if (!any) return "no output given (use --png, --gif, --raw-field or --raw-pixels)";
  if (options.variant == Variant::Emberlux) {
    const auto rowLength = static_cast<std::uint64_t>(std::max(501, options.width + 1));
    const auto rowCount = static_cast<std::uint64_t>(std::max(401, options.height));
    if (rowLength * rowCount > kMaxEmberluxGridCells) {
      return "size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
             " is too large for the emberlux grid (at most " + std::to_string(kMaxEmberluxGridCells) +
             " cells of at least 501 a row)";
    }
  }
  if (options.gif) {
    if (options.frames < 1) return "--gif needs at least one frame";
    if (options.width > kMaxGifSide || options.height > kMaxGifSide) {
      return "a GIF can be at most " + std::to_string(kMaxGifSide) + " pixels wide and high";
    }
  }
  return {};
}

}  // namespace

std::string_view VariantName(Variant variant) { return variant == Variant::Fire ? "fire" : "emberlux"; }

ParseResult ParseOptions(std::span<const std::string_view> args) {
  ParseResult result;
  RenderOptions options;
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      result.help = true;
      return result;
    }
  }
  bool seen[8] = {};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!arg.starts_with("--")) {
      result.error = "unexpected argument " + Quoted(arg);
      return result;
    }
    std::string_view name = arg.substr(2);
    std::optional<std::string_view> value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    static constexpr std::string_view kNames[] = {"variant", "size",     "frames",    "seed",
                                                  "png",     "gif",      "raw-field", "raw-pixels"};
    std::size_t which = std::size(kNames);
    for (std::size_t k = 0; k < std::size(kNames); ++k) {
      if (name == kNames[k]) which = k;
    }
    if (which == std::size(kNames)) {
      result.error = "unknown option " + Quoted(arg) + " (see --help)";
      return result;
    }
    if (seen[which]) {
      result.error = "--" + std::string(name) + " is given twice";
      return result;
    }
    seen[which] = true;
    if (!value) {
      if (i + 1 == args.size()) {
        result.error = "--" + std::string(name) + " needs a value";
        return result;
      }
      value = args[++i];
    }
    std::string error;
    switch (which) {
      case 0: error = ParseVariant(*value, options); break;
      case 1: error = ParseSize(*value, options); break;
      case 2: error = ParseFrames(*value, options); break;
      case 3: error = ParseSeed(*value, options); break;
      case 4: error = ParsePath(name, *value, options.png); break;
      case 5: error = ParsePath(name, *value, options.gif); break;
      case 6: error = ParsePath(name, *value, options.rawField); break;
      default: error = ParsePath(name, *value, options.rawPixels); break;
    }
    if (!error.empty()) {
      result.error = error;
      return result;
    }
  }
  result.error = CheckTogether(options);
  if (result.error.empty()) result.options = options;
  return result;
}

std::string UsageText() {
  return "Usage: fire-render [options] --png FILE | --gif FILE | --raw-field FILE | --raw-pixels FILE ...\n"
         "Renders frames of the fire without a window, exactly as the programs compute them.\n"
         "\n"
         "  --variant fire|emberlux  whose frame to render: Fire (DIB) or Emberlux_ (GDI+); default fire\n"
         "  --size WxH               field and picture size in pixels; default 494x368 (at least 3x5)\n"
         "  --frames N               number of frames to step; default 1\n"
         "  --seed S                 random seed, 0 ... 4294967295; default the seconds since local midnight\n"
         "\n"
         "Outputs (at least one):\n"
         "  --png FILE               the last frame's picture as an 8-bit RGB PNG\n"
         "  --gif FILE               every frame as a looping GIF, 25 ms a frame (delays of 2 and 3\n"
         "                           hundredths of a second in turn), heat values as palette indices\n"
         "  --raw-field FILE         the W x H heat values after the last frame, row by row, signed\n"
         "                           32-bit little-endian\n"
         "  --raw-pixels FILE        the W x H pixel words after the last frame as the window holds them\n"
         "                           (Fire: 0x00RRGGBB, Emberlux_: 0xFFRRGGBB), 32-bit little-endian\n"
         "\n"
         "Pixels no frame writes (the top row, the two bottom rows, the left and right columns) stay black.\n"
         "Every output is written to a temporary file beside it and renamed when the render is complete.\n"
         "Exit status: 0 on success, 2 on bad input or a failed write.\n";
}

}  // namespace fire_render
