#include "tools/fire_render/render_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/fire_render/printable_text.h"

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

// Joins the parts into one string. Used for every message here instead of
// chains of operator+, whose inlined copies GCC 12 misreads as overlapping
// (a false -Wrestrict in char_traits.h at -O2).
std::string Text(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text.append(part);
  return text;
}

// Quoted and printable: an argument with a newline keeps the message on one line.
std::string Quoted(std::string_view text) { return Text({"'", Printable(text), "'"}); }

// "WxH" with both sides plain decimal numbers.
std::string ParseSize(std::string_view text, RenderOptions& options) {
  const auto cross = text.find('x');
  const std::string_view widthText = text.substr(0, cross);
  const std::string_view heightText = cross == std::string_view::npos ? "" : text.substr(cross + 1);
  for (std::string_view side : {widthText, heightText}) {
    if (side.empty() || side.find_first_not_of("0123456789") != std::string_view::npos) {
      return Text({"malformed size ", Quoted(text), " (expected WxH, for example 494x368)"});
    }
  }
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
  if (!ParseDecimal(widthText, limit, width) || !ParseDecimal(heightText, limit, height) ||
      width * height > kMaxPixels) {
    return Text({"size ", text, " is too large (at most ", std::to_string(kMaxPixels), " pixels)"});
  }
  if (width < 3 || height < 5) {
    return Text({"size ", text, " is too small (the fire needs at least 3 columns and 5 rows)"});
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
    return Text({"unknown variant ", Quoted(text), " (expected fire or emberlux)"});
  }
  return {};
}

std::string ParseFrames(std::string_view text, RenderOptions& options) {
  if (text.starts_with('-') && text.size() > 1) return Text({"negative frame count ", Quoted(text)});
  if (!ParseDecimal(text, kMaxFrames, options.frames)) {
    return Text({"malformed frame count ", Quoted(text), " (expected a whole number from 0 to ",
                 std::to_string(kMaxFrames), ")"});
  }
  return {};
}

std::string ParseSeed(std::string_view text, RenderOptions& options) {
  if (!ParseDecimal(text, std::numeric_limits<std::uint32_t>::max(), options.seed)) {
    return Text({"malformed seed ", Quoted(text), " (expected a whole number from 0 to 4294967295)"});
  }
  options.seedGiven = true;
  return {};
}

std::string ParsePath(std::string_view name, std::string_view text, std::optional<std::string>& path) {
  if (text.empty()) return Text({"--", name, " needs a file name"});
  path = std::string(text);
  return {};
}

std::string SideLimit(std::string_view format, int side) {
  return Text({"a ", format, " can be at most ", std::to_string(side), " pixels wide and high"});
}

// Checks that need the whole command line.
std::string CheckTogether(const RenderOptions& options) {
  const std::optional<std::string>* outputs[] = {&options.png, &options.gif, &options.rawField, &options.rawPixels};
  int given = 0;
  int toStandardOutput = 0;
  for (const auto* output : outputs) {
    given += output->has_value();
    toStandardOutput += output->has_value() && **output == kStandardOutput;
  }
  if (given == 0) return "no output given (use --png, --gif, --raw-field or --raw-pixels)";
  if (toStandardOutput > 1) return "standard output ('-') can take only one of the outputs";
  if (options.variant == Variant::Emberlux) {
    const auto rowLength = static_cast<std::uint64_t>(std::max(501, options.width + 1));
    const auto rowCount = static_cast<std::uint64_t>(std::max(401, options.height));
    if (rowLength * rowCount > kMaxEmberluxGridCells) {
      return Text({"size ", std::to_string(options.width), "x", std::to_string(options.height),
                   " is too large for the emberlux grid (at most ", std::to_string(kMaxEmberluxGridCells),
                   " cells of at least 501 a row)"});
    }
  }
  if (options.png && (options.width > kMaxPngSide || options.height > kMaxPngSide)) {
    return SideLimit("PNG", kMaxPngSide);
  }
  if (options.gif) {
    if (options.frames < 1) return "--gif needs at least one frame";
    if (options.width > kMaxGifSide || options.height > kMaxGifSide) return SideLimit("GIF", kMaxGifSide);
  }
  return {};
}

// getopt_long's table. The value of each option is its index in kValueNames
// (for options with a value) or one of the short letters.
enum OptionId : int { kVariant, kSize, kFrames, kSeed, kPng, kGif, kRawField, kRawPixels, kValueOptions };
constexpr const char* kValueNames[kValueOptions] = {"variant", "size",      "frames",    "seed",
                                                    "png",     "gif",       "raw-field", "raw-pixels"};
constexpr const char* kShortOptions = ":hqV";  // leading ':': report a missing value as ':'

std::vector<option> LongOptions() {
  std::vector<option> table;
  for (int id = 0; id < kValueOptions; ++id) table.push_back({kValueNames[id], required_argument, nullptr, id});
  table.push_back({"help", no_argument, nullptr, 'h'});
  table.push_back({"quiet", no_argument, nullptr, 'q'});
  table.push_back({"version", no_argument, nullptr, 'V'});
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

std::string ParseValue(int id, std::string_view value, RenderOptions& options) {
  switch (id) {
    case kVariant: return ParseVariant(value, options);
    case kSize: return ParseSize(value, options);
    case kFrames: return ParseFrames(value, options);
    case kSeed: return ParseSeed(value, options);
    case kPng: return ParsePath(kValueNames[id], value, options.png);
    case kGif: return ParsePath(kValueNames[id], value, options.gif);
    case kRawField: return ParsePath(kValueNames[id], value, options.rawField);
    default: return ParsePath(kValueNames[id], value, options.rawPixels);
  }
}

// What getopt_long could not read, in its own words. Which option failed is
// told by optopt, not by the argument getopt stopped at, which inside a
// cluster of short options ("-zq") is still the one before: 0 for a long
// option that is unknown or ambiguous (then `arg`, the argument just read,
// is it), the option's own value for a long option given a value it takes
// none of or missing the one it needs, or the letter of a short option.
std::string GetoptError(int code, std::string_view arg) {
  if (code == ':') {
    if (optopt >= 0 && optopt < kValueOptions) return Text({"option '--", kValueNames[optopt], "' requires a value"});
    return Text({"option requires a value -- ", Quoted(std::string(1, static_cast<char>(optopt)))});
  }
  for (const auto& [letter, flag] : {std::pair{'h', "--help"}, std::pair{'q', "--quiet"}, std::pair{'V', "--version"}}) {
    // Never an unknown short option: these letters are all known ones.
    if (optopt == letter) return Text({"option '", flag, "' doesn't take a value"});
  }
  if (optopt != 0) return Text({"invalid option -- ", Quoted(std::string(1, static_cast<char>(optopt))), " (see --help)"});
  const std::string_view name = arg.substr(0, arg.find('='));
  std::size_t matches = 0;
  const auto table = LongOptions();
  for (const option& entry : table) {
    if (entry.name != nullptr && std::string_view(entry.name).starts_with(name.substr(2))) ++matches;
  }
  if (matches > 1) return Text({"option ", Quoted(name), " is ambiguous (see --help)"});
  return Text({"unrecognized option ", Quoted(name), " (see --help)"});
}

}  // namespace

std::string_view VariantName(Variant variant) { return variant == Variant::Fire ? "fire" : "emberlux"; }

ParseResult ParseOptions(std::span<const std::string_view> args) {
  ParseResult result;
  if (args.empty()) {
    result.error = "no arguments (try 'fire-render --help')";
    return result;
  }
  // getopt_long wants mutable C strings and a program name first.
  std::vector<std::string> strings{"fire-render"};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(strings.size());
  const auto table = LongOptions();

  RenderOptions options;
  bool seen[kValueOptions] = {};
  std::string error;
  const auto fail = [&](std::string message) {
    if (error.empty()) error = std::move(message);
  };
  opterr = 0;
  optind = 0;  // glibc: start over, forgetting any earlier scan
  for (int code; (code = getopt_long(argc, argv.data(), kShortOptions, table.data(), nullptr)) != -1;) {
    if (code == 'h') {
      result.help = true;
    } else if (code == 'V') {
      result.version = true;
    } else if (code == 'q') {
      options.quiet = true;
    } else if (code == ':' || code == '?') {
      fail(GetoptError(code, strings[static_cast<std::size_t>(optind - 1)]));
    } else if (seen[code]) {
      fail(Text({"--", kValueNames[code], " is given twice"}));
    } else {
      seen[code] = true;
      fail(ParseValue(code, optarg, options));
    }
  }
  // getopt_long moves the arguments that are not options to the end.
  if (optind < argc) fail(Text({"unexpected argument ", Quoted(strings[static_cast<std::size_t>(optind)])}));
  if (result.help || result.version) return result;
  if (error.empty()) error = CheckTogether(options);
  if (error.empty()) {
    result.options = options;
  } else {
    result.error = std::move(error);
  }
  return result;
}

}  // namespace fire_render
