/*
 * Writes an animated GIF through giflib, one frame at a time, to a file that the caller opened and
 * still owns. The constructor writes the header, palette and loop extension; then come AddFrame
 * calls and one Finish, after which the writer must not be used again. giflib's bytes pass through
 * WriteToFile, which notes the first write error in the shared sink, so that later checks can
 * report the system's reason rather than giflib's general one.
 */
#include "tools/fire_render/gif_writer.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/fire_render/pending_output.h"
#include "tools/fire_render/pixel_rgb.h"

namespace fire_render {
namespace {

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* sink = static_cast<GifWriter::Sink*>(gif->UserData);
  const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(size), sink->file);
  // Only the first error is kept, as later ones tend to follow from it; EIO stands in when errno
  // gives no reason. The short count returned below tells giflib that the write failed.
  if (written != static_cast<std::size_t>(size) && sink->error == 0) sink->error = errno != 0 ? errno : EIO;
  return static_cast<int>(written);
}

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "error " + std::to_string(code);
}

}  // namespace

GifWriter::GifWriter(std::FILE* file, int width, int height, const engine::ColorTable& table)
    : sink_{file, 0}, width_(width), height_(height) {
  int error = 0;
  // giflib keeps the address of sink_, so the writer must stay where it was built; with copying
  // deleted it cannot be moved either.
  gif_ = EGifOpen(&sink_, WriteToFile, &error);
  if (gif_ == nullptr) throw RenderError("GIF: " + GifError(error));
  try {
    WriteHeader(table);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so giflib's state is
    // released here.
    EGifCloseFile(gif_, nullptr);
    throw;
  }
}

void GifWriter::WriteHeader(const engine::ColorTable& table) {
  // Selects GIF89a, the version that defines the extension blocks used for looping and frame
  // delays.
  EGifSetGifVersion(gif_, true);
  GifColorType colours[256];
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto rgb = PixelRgb(table[i]);
    colours[i] = GifColorType{rgb[0], rgb[1], rgb[2]};
  }
  ColorMapObject* palette = GifMakeMapObject(256, colours);
  if (palette == nullptr) throw RenderError("GIF: out of memory");
  // The screen descriptor keeps its own copy of the palette.
  const int status = EGifPutScreenDesc(gif_, width_, height_, 8, 0, palette);
  GifFreeMapObject(palette);
  // Checked only after the palette is freed, because Check may throw and the palette would leak.
  Check(status, "screen descriptor");

  // The NETSCAPE2.0 application extension: loop count 0, for ever.
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop extension");
  Check(EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication), "loop extension");
  Check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever), "loop extension");
  Check(EGifPutExtensionTrailer(gif_), "loop extension");
}

GifWriter::~GifWriter() {
  // Covers a writer dropped before Finish; there is nobody to tell, so the result is ignored.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifWriter::AddFrame(std::span<std::uint8_t> indices) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  // frames_ still holds the number of frames already written, so the first frame gets 2 and the
  // second 3, together 50 ms.
  control.DelayTime = FrameDelay(frames_);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), "frame delay");
  Check(EGifPutImageDesc(gif_, 0, 0, width_, height_, false, nullptr), "frame");
  for (int y = 0; y < height_; ++y) {
    // Row y starts at y * width: at width 320, row 2 starts at index 640. The span must hold width
    // * height indices.
    const auto row = indices.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                                     static_cast<std::size_t>(width_));
    Check(EGifPutLine(gif_, row.data(), width_), "frame");
  }
  ++frames_;
}

void GifWriter::Finish() {
  int error = 0;
  const int status = EGifCloseFile(gif_, &error);
  // Cleared before the status is looked at, so that the destructor does not close the file a
  // second time when this throws.
  gif_ = nullptr;
  if (status != GIF_OK) throw RenderError(sink_.error != 0 ? std::strerror(sink_.error) : "GIF: " + GifError(error));
}

void GifWriter::Check(int status, const char* what) {
  if (status == GIF_OK) return;
  // A failed write says why better than giflib's "Write failed (disk full?)".
  if (sink_.error != 0) throw RenderError(std::strerror(sink_.error));
  // Reads the error from gif_, so Check works only while the file is open; Finish takes its code
  // from EGifCloseFile instead.
  throw RenderError(std::string("GIF ") + what + ": " + GifError(gif_->Error));
}

}  // namespace fire_render
