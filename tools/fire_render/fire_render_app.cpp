#include "tools/fire_render/fire_render_app.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "tools/fire_render/frame_renderer.h"
#include "tools/fire_render/gif_writer.h"
#include "tools/fire_render/pending_output.h"
#include "tools/fire_render/png_writer.h"
#include "tools/fire_render/progress_line.h"
#include "tools/fire_render/raw_writer.h"
#include "tools/fire_render/render_options.h"

namespace fire_render {
namespace {

std::unique_ptr<PendingOutput> Reserve(const std::optional<std::string>& path) {
  return path ? std::make_unique<PendingOutput>(*path) : nullptr;
}

// Runs one writer, naming the file in its error.
template <typename Write>
void Writing(const PendingOutput& output, Write write) {
  try {
    write(output.File());
  } catch (const RenderError& error) {
    throw RenderError("cannot write " + output.Path() + ": " + error.what());
  }
}

void Render(const RenderOptions& options, std::ostream& err) {
  // Every output's temporary file first, so an unwritable path stops the run
  // before any work.
  const auto png = Reserve(options.png);
  const auto gifOutput = Reserve(options.gif);
  const auto rawField = Reserve(options.rawField);
  const auto rawPixels = Reserve(options.rawPixels);

  FrameRenderer renderer(options.variant, options.width, options.height, options.seed);
  std::optional<GifWriter> gif;
  std::vector<std::uint8_t> indices;
  if (gifOutput) {
    Writing(*gifOutput, [&](std::FILE* file) { gif.emplace(file, options.width, options.height, renderer.Table()); });
  }

  ProgressLine progress(options.frames, ProgressLine::Clock::now());
  struct EndLine {
    const ProgressLine& progress;
    std::ostream& err;
    ~EndLine() { err << progress.Finish() << std::flush; }
  } endLine{progress, err};
  for (std::int64_t frame = 1; frame <= options.frames; ++frame) {
    renderer.Step();
    if (gif) {
      renderer.PaletteIndices(indices);
      Writing(*gifOutput, [&](std::FILE*) { gif->AddFrame(indices); });
    }
    if (const std::string line = progress.Update(frame, ProgressLine::Clock::now()); !line.empty()) {
      err << line << std::flush;
    }
  }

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
  for (PendingOutput* output : {png.get(), gifOutput.get(), rawField.get(), rawPixels.get()}) {
    if (output != nullptr) output->Commit();
  }
}

}  // namespace

int RunFireRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const ParseResult parsed = ParseOptions(args);
  if (parsed.help) {
    out << UsageText();
    return 0;
  }
  if (!parsed.options) {
    err << "fire-render: " << parsed.error << '\n';
    return 2;
  }
  RenderOptions options = *parsed.options;
  if (!options.seedGiven) options.seed = engine::SecondsSinceLocalMidnight();
  try {
    Render(options, err);
  } catch (const RenderError& error) {
    err << "fire-render: " << error.what() << '\n';
    return 2;
  } catch (const std::bad_alloc&) {
    err << "fire-render: not enough memory for a " << options.width << 'x' << options.height << " render\n";
    return 2;
  }
  return 0;
}

}  // namespace fire_render
