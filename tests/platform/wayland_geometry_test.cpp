// The Wayland window's sizes at an output's scale: the client area, the
// buffer that holds it and the window in points, for a fixed window (the
// programs' 7410 x 5520 twips, and twips whose pixels do not divide by the
// scale) and for a full-screen one, at sway's scales 1, 2, 1.5 and 1.02.

#include <gtest/gtest.h>

#include <string>

#include "platform/wayland/window_geometry.h"

namespace {

using platform::wayland::Geometry;
using platform::wayland::OutputScale;

// sway 1.7 on a 1024 x 768 output: wl_output's scale, and xdg-output's size
// in points.
OutputScale Sway(int integer, int pointsWide, int pointsHigh) {
  OutputScale output;
  output.integer = integer;
  output.pointsWide = pointsWide;
  output.pointsHigh = pointsHigh;
  const bool fractional = pointsWide * integer != 1024;
  output.across = fractional ? 1024.0 / pointsWide : integer;
  output.down = fractional ? 768.0 / pointsHigh : integer;
  return output;
}

// client WxH, buffer WxH @scale (+viewport), points WxH
std::string Describe(const Geometry& g) {
  return std::to_string(g.clientWidth) + "x" + std::to_string(g.clientHeight) + " in " +
         std::to_string(g.bufferWidth) + "x" + std::to_string(g.bufferHeight) + "@" + std::to_string(g.bufferScale) +
         (g.viewport ? "+viewport" : "") + " on " + std::to_string(g.pointsWide) + "x" + std::to_string(g.pointsHigh);
}

TEST(WindowGeometry, FixedWindowAtEachScale) {
  struct Case {
    const char* name;
    OutputScale output;
    int twipsWide, twipsHigh;
    const char* expected;
  };
  const Case cases[] = {
      {"scale 1", Sway(1, 1024, 768), 7410, 5520, "494x368 in 494x368@1 on 494x368"},
      {"scale 2", Sway(2, 512, 384), 7410, 5520, "988x736 in 988x736@2 on 494x368"},
      // 989 x 737 pixels: the window is rounded up to whole points, the
      // buffer holds all of the client area.
      {"scale 2, odd pixels", Sway(2, 512, 384), 7417, 5527, "989x737 in 990x738@2 on 495x369"},
      {"scale 1.5", Sway(2, 683, 513), 7410, 5520, "741x552 in 741x552@1+viewport on 494x368"},
      // The client area is one row short of the buffer.
      {"scale 1.02", Sway(2, 1003, 752), 7410, 5520, "504x375 in 504x376@1+viewport on 494x368"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(platform::wayland::FixedGeometry(c.output, c.twipsWide, c.twipsHigh)), c.expected) << c.name;
  }
}

TEST(WindowGeometry, FullScreenIsTheOutputsPixels) {
  struct Case {
    const char* name;
    OutputScale output;
    int configuredWide, configuredHigh;
    const char* expected;
  };
  const Case cases[] = {
      {"scale 1", Sway(1, 1024, 768), 1024, 768, "1024x768 in 1024x768@1 on 1024x768"},
      {"scale 2", Sway(2, 512, 384), 512, 384, "1024x768 in 1024x768@2 on 512x384"},
      {"scale 1.5", Sway(2, 683, 513), 683, 513, "1024x768 in 1024x768@1+viewport on 683x513"},
      {"scale 1.02", Sway(2, 1003, 752), 1003, 752, "1024x768 in 1024x768@1+viewport on 1003x752"},
      {"no size given: the output's", Sway(2, 683, 513), 0, 0, "1024x768 in 1024x768@1+viewport on 683x513"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(platform::wayland::GivenGeometry(c.output, c.configuredWide, c.configuredHigh)), c.expected)
        << c.name;
  }
}

}  // namespace
