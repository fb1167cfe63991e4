/*
 * Builds the two texts the tool prints about itself, the version line and the help page. Both
 * functions only return strings that already end in a newline, so the caller picks the stream and
 * adds nothing.
 */
#include "tools/fire_render/usage_text.h"

namespace fire_render {

// Starts from a std::string so that append can chain; FIRE_RENDER_VERSION must be a macro that
// append accepts, such as a string literal.
std::string VersionText() { return std::string("fire-render ").append(FIRE_RENDER_VERSION).append("\n"); }

std::string UsageText() {
  // Adjacent literals join into one string, so each line needs its own \n and no commas between
  // them. Sizes, defaults and ranges are typed in by hand: a change to an option's behaviour has
  // to be repeated here. GIF delays are whole hundredths of a second, so 2 and 3 in turn average
  // 2.5, the 25 ms stated. A raw file takes 4 bytes a pixel: 494 x 368 x 4 = 727168 bytes at the
  // default size.
  return "Usage: fire-render [options] --png FILE | --gif FILE | --raw-field FILE | --raw-pixels FILE ...\n"
         "Renders frames of the fire without a window, exactly as the programs compute them.\n"
         "\n"
         "  --variant fire|emberlux  whose frame to render: Fire (DIB) or Emberlux_ (GDI+); default fire\n"
         "  --size WxH               field and picture size in pixels; default 494x368 (at least 3x5)\n"
         "  --frames N               number of frames to step; default 1\n"
         "  --seed S                 random seed, 0 ... 4294967295; default the seconds since local midnight\n"
         "  -q, --quiet              no progress line (it is shown only when standard error is a terminal)\n"
         "  -h, --help               this text\n"
         "  -V, --version            the version\n"
         "\n"
         "Outputs (at least one; FILE '-' is standard output, for one output at most):\n"
         "  --png FILE               the last frame's picture as an 8-bit RGB PNG\n"
         "  --gif FILE               every frame as a looping GIF, 25 ms a frame (delays of 2 and 3\n"
         "                           hundredths of a second in turn), heat values as palette indices\n"
         "  --raw-field FILE         the W x H heat values after the last frame, row by row, signed\n"
         "                           32-bit little-endian\n"
         "  --raw-pixels FILE        the W x H pixel words after the last frame as the window holds them\n"
         "                           (Fire: 0x00RRGGBB, Emberlux_: 0xFFRRGGBB), 32-bit little-endian\n"
         "\n"
         "Pixels no frame writes (the top row, the two bottom rows, the left and right columns) stay black.\n"
         "Regular files appear complete or not at all: every one is replaced atomically, keeping its mode,\n"
         "after all outputs are written. Links are followed, but not another user's where others may write\n"
         "(another user's directory, one its group or everyone may write, /tmp). Devices, FIFOs, sockets\n"
         "and the tool's own descriptors (/dev/stdout) are written in place; a FIFO with no reader fails.\n"
         "Exit status: 0 on success, 1 if an output (or this text) cannot be written, 2 on bad usage.\n";
}

}  // namespace fire_render
