/*
 * Turns command-line arguments into a rendered fire and up to four output files. RunFireRender
 * parses the options, resolves the output names, rejects bad combinations and hands the rest to
 * Render, whose exceptions it turns into messages and exit statuses. Render opens the outputs,
 * steps the renderer frame by frame while feeding the GIF, writes the single-image outputs from
 * the last frame, and commits everything together at the end. A failure on the way leaves by
 * exception before the commit.
 */
#include "tools/fire_render/fire_render_app.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/random_source.h"
#include "tools/fire_render/frame_renderer.h"
#include "tools/fire_render/gif_writer.h"
#include "tools/fire_render/output_target.h"
#include "tools/fire_render/pending_output.h"
#include "tools/fire_render/png_writer.h"
#include "tools/fire_render/printable_text.h"
#include "tools/fire_render/progress_line.h"
#include "tools/fire_render/raw_writer.h"
#include "tools/fire_render/render_options.h"
#include "tools/fire_render/usage_text.h"

namespace fire_render {
namespace {

// The outputs in the order they are written, each with where it goes.
struct Outputs {
  // An output that was not asked for stays empty, and the code below skips it.
  std::optional<OutputTarget> png, gif, rawField, rawPixels;

  std::vector<const OutputTarget*> All() const {
    std::vector<const OutputTarget*> all;
    // The pointers lead into this object, so the list must not outlive it.
    for (const auto* target : {&png, &gif, &rawField, &rawPixels}) {
      if (*target) all.push_back(&**target);
    }
    return all;
  }
};

std::optional<OutputTarget> Resolve(const std::optional<std::string>& name) {
  return name ? std::optional<OutputTarget>(ResolveTarget(*name)) : std::nullopt;
}

// Whether one of the process's own descriptors is a terminal.
bool IsTerminal(int descriptor, Terminals terminals) {
  // For the two standard streams the caller's answer counts, not the descriptor's real state;
  // other descriptors are asked directly.
  if (descriptor == STDOUT_FILENO) return terminals.out;
  if (descriptor == STDERR_FILENO) return terminals.err;
  return isatty(descriptor) == 1;
}

// Misuse of the files that is found before anything is opened: one file for
// two outputs, however it is spelt, or binary output to a terminal. Empty if
// none.
std::string CheckTargets(const Outputs& outputs, Terminals terminals) {
  const auto all = outputs.All();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Starting at i + 1 compares each pair once and no target with itself: with three outputs the
    // pairs are 0-1, 0-2 and 1-2.
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (SameFile(*all[i], *all[j])) {
        return "the file '" + Printable(all[j]->name) + "' is given for two outputs (also as '" +
               Printable(all[i]->name) + "')";
      }
    }
    // A descriptor that could not be examined has its problem set and is passed over here, so its
    // failure is not reported as a terminal.
    if (all[i]->kind == OutputTarget::Kind::OwnDescriptor && all[i]->problem.empty() &&
        IsTerminal(all[i]->descriptor, terminals)) {
      return "refusing to write binary output to a terminal (redirect standard output, or name a file)";
    }
  }
  return {};
}

std::unique_ptr<PendingOutput> Open(std::optional<OutputTarget>& target) {
  // The target is moved from but its optional stays engaged, so CheckTargets has to be done with
  // the targets before this runs.
  return target ? std::make_unique<PendingOutput>(std::move(*target)) : nullptr;
}

// Runs one writer, naming the file in its error.
template <typename Write>
void Writing(const PendingOutput& output, Write write) {
  // Other exceptions, such as std::bad_alloc, pass through unchanged and reach RunFireRender
  // without a file name.
  try {
    write(output.File());
  } catch (const RenderError& error) {
    throw RenderError("cannot write " + output.Path() + ": " + error.what());
  }
}

void Render(const RenderOptions& options, Outputs& targets, bool showProgress, std::ostream& err) {
  // Every output is opened first, so an unwritable path stops the run before
  // any work.
  const auto png = Open(targets.png);
  const auto gifOutput = Open(targets.gif);
  const auto rawField = Open(targets.rawField);
  const auto rawPixels = Open(targets.rawPixels);

  FrameRenderer renderer(options.variant, options.width, options.height, options.seed);
  // Declared after gifOutput and so destroyed before it: when an exception cuts the run short,
  // GifWriter's destructor still closes giflib's state, which can write to that file.
  std::optional<GifWriter> gif;
  // Kept outside the loop so that its storage is reused from frame to frame.
  std::vector<std::uint8_t> indices;
  if (gifOutput) {
    Writing(*gifOutput, [&](std::FILE* file) { gif.emplace(file, options.width, options.height, renderer.Table()); });
  }

  ProgressLine progress(options.frames, ProgressLine::Clock::now());
  // Ends the progress line from a destructor, so that it also happens when a writer throws, and
  // before RunFireRender prints the error.
  struct EndLine {
    const ProgressLine& progress;
    std::ostream& err;
    ~EndLine() { err << progress.Finish() << std::flush; }
  } endLine{progress, err};
  // Counting from 1 makes `frame` the number of frames finished when it is passed to Update. The
  // GIF takes in each frame; the outputs after the loop see only the state the last one left.
  for (std::int64_t frame = 1; frame <= options.frames; ++frame) {
    renderer.Step();
    if (gif) {
      renderer.PaletteIndices(indices);
      Writing(*gifOutput, [&](std::FILE*) { gif->AddFrame(indices); });
    }
    if (!showProgress) continue;
    if (const std::string line = progress.Update(frame, ProgressLine::Clock::now()); !line.empty()) {
      err << line << std::flush;
    }
  }

  // The trailer has to be in the file before CommitAll, since a GIF without it is incomplete.
  if (gif) Writing(*gifOutput, [&](std::FILE*) { gif->Finish(); });
  if (png) {
    Writing(*png, [&](std::FILE* file) { WritePng(file, renderer.Width(), renderer.Height(), renderer.Surface()); });
  }
  if (rawField) {
    Writing(*rawField, [&](std::FILE* file) { WriteInt32LittleEndian(file, renderer.VisibleField()); });
  }
  if (rawPixels) {
    Writing(*rawPixels, [&](std::FILE* file) { WriteInt32LittleEndian(file, renderer.Surface()); });
  }
  std::vector<PendingOutput*> all;
  for (PendingOutput* output : {png.get(), gifOutput.get(), rawField.get(), rawPixels.get()}) {
    if (output != nullptr) all.push_back(output);
  }
  // Reached only when all the writers have succeeded, so a failure in one output keeps the others
  // from being committed as well.
  CommitAll(all);
}

}  // namespace

int RunFireRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, Terminals terminals) {
  const ParseResult parsed = ParseOptions(args);
  if (parsed.help || parsed.version) {
    // Cleared so that a value left by an earlier call is not given as the reason if the write
    // below fails.
    errno = 0;
    out << (parsed.help ? UsageText() : VersionText()) << std::flush;
    if (!out) {
      // As GNU tools do: the text did not arrive, so this is no success.
      const int error = errno;
      err << "fire-render: write error" << (error != 0 ? std::string(": ") + std::strerror(error) : "") << '\n';
      return 1;
    }
    return 0;
  }
  if (!parsed.options) {
    err << "fire-render: " << parsed.error << '\n';
    return 2;
  }
  RenderOptions options = *parsed.options;
  // The flag is tested rather than the value, so a seed of 0 given by the user is kept.
  if (!options.seedGiven) options.seed = engine::SecondsSinceLocalMidnight();
  Outputs targets{Resolve(options.png), Resolve(options.gif), Resolve(options.rawField),
                        Resolve(options.rawPixels)};
  // Has to come before Render, which moves the targets away as it opens them.
  if (const std::string misuse = CheckTargets(targets, terminals); !misuse.empty()) {
    err << "fire-render: " << misuse << '\n';
    return 2;
  }
  try {
    Render(options, targets, terminals.err && !options.quiet, err);
  } catch (const RenderError& error) {
    err << "fire-render: " << error.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    // Width and height set the size of the field and the surface, so the message names them as the
    // likely cause.
    err << "fire-render: not enough memory for a " << options.width << 'x' << options.height << " render\n";
    return 1;
  }
  return 0;
}

}  // namespace fire_render
