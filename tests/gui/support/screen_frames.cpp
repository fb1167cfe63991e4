/*
 * Decides whether a captured picture is a frame the program could have drawn, by drawing the
 * candidate frames itself and comparing pixels. The launch times bound the search: the seconds
 * between start and window give the possible seeds, and the time elapsed gives the highest frame
 * number. Each seed has a sequence that is stepped forward on demand, while a hash index remembers
 * the frames already passed. The polling functions at the end capture and search until a frame
 * matches or the time is up, then describe the nearest frame on failure.
 */
#include "support/screen_frames.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>
#include <variant>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"
#include "fire/dib_colour.h"

namespace gui_test {

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr int kFrameMilliseconds = 25;

// Both programs' encodings show these colours: 0x00RRGGBB.
engine::ColorTable ScreenTable() {
  engine::ColorTable table{};
  engine::CreateColorTable(table, DibColour);
  return table;
}

std::uint64_t Hash(const std::vector<std::uint32_t>& pixels) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the words
  for (const std::uint32_t pixel : pixels) hash = (hash ^ pixel) * 1099511628211ull;
  return hash;
}

}  // namespace

// Must be called before the program is started, so that its clock reading is not earlier than
// secondsBefore. Until WindowUp() is called both ends are equal and Seeds() gives a single seed.
LaunchTimes LaunchTimes::Starting() {
  LaunchTimes times;
  times.secondsBefore = engine::SecondsSinceLocalMidnight();
  times.started = Clock::now();
  times.secondsAfter = times.secondsBefore;
  return times;
}

void LaunchTimes::WindowUp() { secondsAfter = engine::SecondsSinceLocalMidnight(); }

// Newest second first, the order in which Find() tries them. Adding a day before subtracting keeps
// the unsigned values from wrapping below zero across midnight: with secondsBefore 86398 and
// secondsAfter 1 the span is 3 and the seeds are 1, 0, 86399, 86398. The list is never empty,
// since the loop always runs for back = 0.
std::vector<std::uint32_t> LaunchTimes::Seeds() const {
  std::vector<std::uint32_t> seeds;
  const std::uint32_t span = (secondsAfter + kSecondsPerDay - secondsBefore) % kSecondsPerDay;
  for (std::uint32_t back = 0; back <= span; ++back) {
    seeds.push_back((secondsAfter + kSecondsPerDay - back) % kSecondsPerDay);
  }
  return seeds;
}

// An upper bound, not an estimate: one frame per 25 ms, plus a tenth and five more as slack. After
// 1000 ms that is 40 + 4 + 5 = 49; right at the start it is 5.
int LaunchTimes::MostFramesBy(Clock::time_point when) const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(when - started).count();
  const auto frames = static_cast<int>(elapsed / kFrameMilliseconds);
  return frames + frames / 10 + 5;
}

// One seed's frames so far, stepped as the programs step them.
struct ScreenFrames::Sequence {
  using Field = std::variant<engine::FireHeatField, engine::EmberluxHeatField>;

  static Field MakeField(FireVariant variant, int width, int height) {
    if (variant == FireVariant::Fire) return engine::MakeFireHeatField(width, height);
    return engine::MakeEmberluxHeatField(width, height);
  }

  // The surface points into the buffer of `pixels`, so that vector must be declared before it and
  // never be resized, and a copied Sequence would draw into the original's pixels. The stride is
  // in bytes, four to a pixel.
  Sequence(FireVariant variant, int width, int height, std::uint32_t seedValue)
      : seed(seedValue),
        random(seedValue),
        field(MakeField(variant, width, height)),
        pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0),
        surface{reinterpret_cast<std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(width) * 4} {}

  // The heat field and the random source both carry over from frame to frame, so a frame can be
  // reached only by stepping through all those before it. Both calls that draw random numbers
  // share one source; swapping them would change every later frame.
  void Step(const engine::ColorTable& table) {
    std::visit(
        [&](auto& heat) {
          engine::SeedBottomRows(heat, random);
          engine::ScatterSparks(heat, random);
          engine::reference::PropagateAndMap(heat, table, surface);
        },
        field);
    ++frames;
  }

  std::uint32_t seed;
  engine::RandomSource random;
  Field field;
  std::vector<std::uint32_t> pixels;
  engine::PixelSurface surface;
  int frames = 0;
};

ScreenFrames::ScreenFrames(FireVariant variant, int width, int height, std::vector<std::uint32_t> seeds)
    : variant_(variant), width_(width), height_(height) {
  for (const std::uint32_t seed : seeds) sequences_.push_back(std::make_unique<Sequence>(variant, width, height, seed));
}

// Defined here, where Sequence is complete, because unique_ptr needs the full type to delete it.
ScreenFrames::~ScreenFrames() = default;

void ScreenFrames::AddSeeds(const std::vector<std::uint32_t>& seeds) {
  std::vector<std::unique_ptr<Sequence>> added;
  for (const std::uint32_t seed : seeds) {
    const bool known = std::any_of(sequences_.begin(), sequences_.end(),
                                   [&](const std::unique_ptr<Sequence>& sequence) { return sequence->seed == seed; });
    if (!known) added.push_back(std::make_unique<Sequence>(variant_, width_, height_, seed));
  }
  // New seeds go in front in the order given, which keeps the newest first: 101, 100 offered 102,
  // 101, 100 becomes 102, 101, 100. Sequences already there keep their frames.
  sequences_.insert(sequences_.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

// First looks among the frames made by earlier calls, then steps the sequences on. It stops at the
// first match, so sequences may be at different frames afterwards; a later call resumes each where
// it stood.
std::optional<ScreenFrames::Match> ScreenFrames::Find(const Image& shot, int mostFrames) {
  if (shot.width != width_ || shot.height != height_) return std::nullopt;
  const std::uint64_t wanted = Hash(shot.pixels);
  const engine::ColorTable table = ScreenTable();
  // A hash only points at a frame; the frame is made again and compared.
  const auto confirmed = [&](Match match) -> std::optional<Match> {
    // A sequence holds just its latest picture, so an older frame has to be drawn again from frame
    // 1.
    Sequence again(variant_, width_, height_, match.seed);
    while (again.frames < match.frame) again.Step(table);
    if (again.pixels == shot.pixels) return match;
    return std::nullopt;
  };
  // A picture may show a frame that its sequence has already passed, which stepping forward would
  // never meet again. Different frames can share a hash, hence the range.
  for (auto [at, end] = seen_.equal_range(wanted); at != end; ++at) {
    if (at->second.frame <= mostFrames) {
      if (const auto match = confirmed(at->second)) return match;
    }
  }
  // The likeliest seeds first: the program reads the clock close to
  // showing its window.
  for (const auto& sequence : sequences_) {
    while (sequence->frames < mostFrames) {
      sequence->Step(table);
      const Match match{sequence->seed, sequence->frames};
      const std::uint64_t hash = Hash(sequence->pixels);
      // Recorded before the comparison, so that a frame matched now can also be found by a later
      // call.
      seen_.emplace(hash, match);
      if (hash == wanted && sequence->pixels == shot.pixels) return match;
    }
  }
  return std::nullopt;
}

// Draws every frame of every seed again on sequences of its own, leaving the stored ones as they
// are. This is slow, and meant for the failure message alone.
std::string ScreenFrames::Nearest(const Image& shot, int mostFrames) const {
  std::ostringstream text;
  if (shot.width != width_ || shot.height != height_) {
    text << "the picture is " << shot.width << " x " << shot.height << ", the frames " << width_ << " x " << height_;
    return text.str();
  }
  const engine::ColorTable table = ScreenTable();
  // One more than can differ, so the first frame compared is always taken, even if no pixel
  // agrees.
  std::size_t fewest = shot.pixels.size() + 1;
  Match nearest{0, 0};
  std::size_t firstDifference = 0;
  for (const auto& sequence : sequences_) {
    Sequence again(variant_, width_, height_, sequence->seed);
    while (again.frames < mostFrames) {
      again.Step(table);
      std::size_t differing = 0, first = 0;
      for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        // The count is raised only for a differing pixel, and is still 0 at the first one, whose
        // index is kept.
        if (again.pixels[i] != shot.pixels[i] && differing++ == 0) first = i;
      }
      if (differing < fewest) {
        fewest = differing;
        nearest = {again.seed, again.frames};
        firstDifference = first;
      }
    }
  }
  text << "nearest: seed " << nearest.seed << " frame " << nearest.frame << ", " << fewest << " of "
       << shot.pixels.size() << " pixels differ, the first at (" << firstDifference % static_cast<std::size_t>(width_)
       << ", " << firstDifference / static_cast<std::size_t>(width_) << ")";
  return text.str();
}

testing::AssertionResult ShowsOneOfItsFrames(const XDisplay& display, WindowId window, FireVariant variant,
                                             const LaunchTimes& launch, std::chrono::milliseconds timeout) {
  // The size is read once: if the window is resized during the wait, its pictures no longer match.
  const Rect client = display.Geometry(window);
  return ShowsOneOfItsFrames([&] { return display.Capture(window); }, variant, client.width, client.height, launch,
                             timeout);
}

namespace {

testing::AssertionResult NoneOfItsFrames(const ScreenFrames& frames, const Image& shot, int mostFrames,
                                         const std::vector<std::uint32_t>& seeds) {
  testing::AssertionResult failure = testing::AssertionFailure();
  // `seeds` must not be empty. It runs from newest to oldest, so back() is the earliest second.
  failure << "the picture is none of frames 1 ... " << mostFrames << " of seeds " << seeds.back() << " ... "
          << seeds.front();
  if (!shot.Empty()) failure << "; " << frames.Nearest(shot, mostFrames);
  return failure;
}

}  // namespace

testing::AssertionResult ShowsOneOfItsFrames(const std::function<Image()>& capture, FireVariant variant, int width,
                                             int height, const LaunchTimes& launch,
                                             std::chrono::milliseconds timeout) {
  // The seeds are fixed here, so WindowUp() must have been called on `launch` beforehand.
  ScreenFrames frames(variant, width, height, launch.Seeds());
  Image shot;
  int mostFrames = 0;
  std::optional<ScreenFrames::Match> match;
  // The outcome is read from `match`; the variables outside the lambda keep the last try for the
  // failure message.
  WaitUntil(
      [&] {
        shot = capture();
        // Read after the capture, so that the bound covers any frame the picture can show.
        mostFrames = launch.MostFramesBy(Clock::now());
        if (shot.Empty()) return false;
        match = frames.Find(shot, mostFrames);
        return match.has_value();
      },
      timeout, 10ms);
  if (match) return testing::AssertionSuccess() << "seed " << match->seed << " frame " << match->frame;
  return NoneOfItsFrames(frames, shot, mostFrames, launch.Seeds());
}

// Each try takes the seconds up to it as seeds too. The frames already made
// are kept from try to try (a slow build makes them slower than the program
// shows them), and made again only when the window's size changes.
testing::AssertionResult ShowsOneOfItsFramesSeededSince(const XDisplay& display, WindowId window,
                                                        FireVariant variant, LaunchTimes launch,
                                                        std::chrono::milliseconds timeout) {
  // `launch` is a copy, so moving its end forward on each try does not affect the caller's.
  launch.WindowUp();
  Rect client = display.Geometry(window);
  auto frames = std::make_unique<ScreenFrames>(variant, client.width, client.height, launch.Seeds());
  Image shot;
  int mostFrames = 0;
  std::optional<ScreenFrames::Match> match;
  WaitUntil(
      [&] {
        launch.WindowUp();
        // If the size changes between this check and the capture, Find() rejects the picture and
        // the next try starts over with the new size.
        if (const Rect now = display.Geometry(window); now.width != client.width || now.height != client.height) {
          client = now;
          frames = std::make_unique<ScreenFrames>(variant, client.width, client.height, launch.Seeds());
        }
        frames->AddSeeds(launch.Seeds());
        shot = display.Capture(window);
        mostFrames = launch.MostFramesBy(Clock::now());
        if (shot.Empty()) return false;
        match = frames->Find(shot, mostFrames);
        return match.has_value();
      },
      timeout, 10ms);
  if (match) return testing::AssertionSuccess() << "seed " << match->seed << " frame " << match->frame;
  return NoneOfItsFrames(*frames, shot, mostFrames, launch.Seeds());
}

}  // namespace gui_test
