#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fire_render {

// Which program's frame to render: the DIB window's or the GDI+ window's.
enum class Variant { Fire, Emberlux };

// The largest picture the tool will render (7680 x 4320 fits: 128 MiB of
// surface, as much again for the field and the raw copy), the largest
// Emberlux_ grid (at least 501 cells a row, whatever the width), and the
// largest side a GIF can describe.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 25;
inline constexpr std::uint64_t kMaxEmberluxGridCells = std::uint64_t{1} << 26;
inline constexpr int kMaxGifSide = 65535;

// The largest side libpng writes without raising its user limits; readers
// built on libpng refuse wider or higher pictures by default.
inline constexpr int kMaxPngSide = 1000000;

// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Everything a render needs, checked: a size the engine can step, at least
// one output, standard output for at most one of them. Whether two names are
// one file is for the file system to say (output_target.h).
struct RenderOptions {
  Variant variant = Variant::Fire;
  int width = 494;
  int height = 368;
  std::int64_t frames = 1;
  std::uint32_t seed = 0;
  bool seedGiven = false;  // otherwise the caller seeds from the time of day
  std::optional<std::string> png;
  std::optional<std::string> gif;
  std::optional<std::string> rawField;
  std::optional<std::string> rawPixels;
  bool quiet = false;  // no progress line even on a terminal
};

// The outcome of reading the command line: options, a request for help or
// the version, or one message saying what is wrong.
struct ParseResult {
  std::optional<RenderOptions> options;
  bool help = false;
  bool version = false;
  std::string error;
};

// Reads the arguments after the program name with getopt_long: "--name
// value", "--name=value", unambiguous abbreviations, "--" ending the
// options. --help, then --version, win over everything else.
ParseResult ParseOptions(std::span<const std::string_view> args);


std::string_view VariantName(Variant variant);

}  // namespace fire_render
