// The SDL backend's conversions: design sizes to pixels (the rounding both
// backends use), the desktop DPI resource, OLE colours, frame decorations,
// caption text and key codes.

#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/sdl/key_codes.h"
#include "platform/sdl/x11_motif_hints.h"
#include "platform/software/ole_colour.h"
#include "platform/software/wide_text.h"
#include "platform/sdl/x11_dpi.h"
#include "platform/twips.h"

namespace {

using namespace platform::sdl;
using namespace platform::software;

// Feeds tables of inputs and expected results to the SDL backend's conversion functions, without
// opening a window. Each test keeps its table in a local Case struct and loops over it, one
// conversion per row. The tests share no state, and their checks are non-fatal, so one wrong row
// does not hide the rows after it.
TEST(TwipsToPixels, RoundsToTheNearestPixelAtTheDesktopDpi) {
  struct Case {
    int twips;
    double dpi;
    int pixels;
  };
  // Pixels are twips * dpi / 1440: 7410 at 120 DPI is 617.5 and becomes 618, so a half goes up. At
  // 96 DPI, 7 twips are 0.47 pixels and give 0, while 8 are 0.53 and give 1.
  for (const Case& c : {Case{7410, 96, 494}, Case{5520, 96, 368}, Case{7410, 120, 618}, Case{5520, 120, 460},
                        Case{7410, 144, 741}, Case{5520, 144, 552}, Case{15, 96, 1}, Case{7, 96, 0},
                        Case{8, 96, 1}, Case{0, 96, 0}}) {
    EXPECT_EQ(platform::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " dpi";
  }
}

TEST(XftDpiFromResources, ReadsAPositiveXftDpiAsTheResourceManagerMatchesIt) {
  struct Case {
    const char* resources;
    std::optional<double> dpi;
  };
  // A value that is not a positive number counts as absent, so abc, 0 and -96 give nullopt. When
  // the same key appears twice the later line wins, here 144 over 120. A line starting with an
  // exclamation mark is a comment, so its 200 is passed over.
  for (const Case& c : {Case{"Xft.dpi:\t120\n", 120.0}, Case{"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0},
                        Case{"Xft.dpi: 96.5", 96.5}, Case{"Xft.dpi:\t120\nXft.dpi:\t144\n", 144.0},
                        Case{"", std::nullopt}, Case{"Xft.dpix:\t120\n", std::nullopt},
                        Case{"Xft.dpi:\tabc\n", std::nullopt}, Case{"Xft.dpi:\t0\n", std::nullopt},
                        Case{"Xft.dpi:\t-96\n", std::nullopt}, Case{"Xft.dpi:\n", std::nullopt},
                        // The forms a resource database matches by name or class, with wildcards.
                        Case{"Xft*dpi: 120\n", 120.0}, Case{"*dpi: 120\n", 120.0}, Case{"*.dpi:\t132\n", 132.0},
                        Case{"?.dpi: 108\n", 108.0}, Case{"Xft.Dpi: 112\n", 112.0}, Case{"*Dpi: 100\n", 100.0},
                        Case{"  Xft.dpi :  120  \n", 120.0}, Case{"! Xft.dpi: 200\nXft.dpi: 120\n", 120.0},
                        // The most specific entry wins, whatever the order.
                        Case{"Xft.dpi: 144\n*dpi: 100\n", 144.0}, Case{"*dpi: 100\nXft.dpi: 144\n", 144.0},
                        // Other programs' resources do not count.
                        Case{"XTerm*dpi: 120\n", std::nullopt}, Case{"Xft.dpi.extra: 120\n", std::nullopt},
                        Case{"Xft.antialias: 1\n", std::nullopt}}) {
    EXPECT_EQ(XftDpiFromResources(c.resources), c.dpi) << '"' << c.resources << '"';
  }
}

TEST(OleColourToPixel, SwapsRedAndBlueAndLooksUpSystemColours) {
  struct Case {
    std::uint32_t ole;
    std::uint32_t pixel;
  };
  // A plain OLE colour holds red in its lowest byte: 0x00563412 is red 0x12, green 0x34 and blue
  // 0x56, so the pixel is 0x123456. With the top bit set, the low part is a system colour index
  // instead; 0xFF is past the known ones and gives black.
  for (const Case& c : {Case{0x00000000, 0x000000}, Case{0x00FFFFFF, 0xFFFFFF}, Case{0x000000FF, 0xFF0000},
                        Case{0x00FF0000, 0x0000FF}, Case{0x00563412, 0x123456}, Case{0x80000012, 0x000000},
                        Case{0x80000005, 0xFFFFFF}, Case{0x80000008, 0x000000}, Case{0x8000000F, 0xD4D0C8},
                        Case{0x800000FF, 0x000000}}) {
    EXPECT_EQ(OleColourToPixel(c.ole), c.pixel) << std::hex << c.ole;
  }
}

TEST(MotifHintsFor, OffersWhatTheFormsControlBoxAndButtonsAllow) {
  struct Case {
    const char* name;
    bool controlBox;
    bool minButton;
    bool maxButton;
    unsigned long functions;
    unsigned long decorations;
  };
  constexpr unsigned long kFrame = kMwmDecorBorder | kMwmDecorTitle;
  // The control box gates the buttons: without it, asking for both buttons gives the same hints as
  // asking for none.
  for (const Case& c : {
           Case{"dialog with close button", true, false, false, kMwmFuncMove | kMwmFuncClose, kFrame | kMwmDecorMenu},
           Case{"no control box", false, false, false, kMwmFuncMove, kFrame},
           Case{"buttons without a control box", false, true, true, kMwmFuncMove, kFrame},
           Case{"minimize button", true, true, false, kMwmFuncMove | kMwmFuncClose | kMwmFuncMinimize,
                kFrame | kMwmDecorMenu | kMwmDecorMinimize},
           Case{"both buttons", true, true, true,
                kMwmFuncMove | kMwmFuncClose | kMwmFuncMinimize | kMwmFuncMaximize,
                kFrame | kMwmDecorMenu | kMwmDecorMinimize | kMwmDecorMaximize},
       }) {
    platform::FormProperties properties;
    properties.controlBox = c.controlBox;
    properties.minButton = c.minButton;
    properties.maxButton = c.maxButton;
    const MotifWmHints hints = MotifHintsFor(properties);
    // The functions and decorations fields count only when their flag bits are set, so even the
    // most restricted form needs both bits.
    EXPECT_EQ(hints.flags, kMwmHintsFunctions | kMwmHintsDecorations) << c.name;
    EXPECT_EQ(hints.functions, c.functions) << c.name;
    EXPECT_EQ(hints.decorations, c.decorations) << c.name;
  }
}

TEST(WideToUtf8, EncodesEveryScalarValueAndReplacesTheRest) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  // The last two values, a lone surrogate and the first number past U+10FFFF, are not scalar
  // values, so each becomes U+FFFD (EF BF BD). They need a cast because a universal character name
  // cannot spell them.
  for (const Case& c : {Case{L"", ""}, Case{L"16", "16"}, Case{L"-5", "-5"},
                        Case{L"火焰", "\xE7\x81\xAB\xE7\x84\xB0"}, Case{L"\u00E9", "\xC3\xA9"},
                        Case{L"\U0001F525", "\xF0\x9F\x94\xA5"},
                        Case{std::wstring(1, static_cast<wchar_t>(0xD800)), "\xEF\xBF\xBD"},
                        Case{std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"}}) {
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
  }
}

TEST(VirtualKeyFromSdl, GivesWindowsKeyCodes) {
  struct Case {
    SDL_Keycode key;
    int virtualKey;
  };
  // SDL's letter keycodes are lower case and Windows's are upper case, so SDLK_a (0x61) must give
  // 0x41. F12 is 0x70 + 11 = 0x7B. A key without a mapping, here Caps Lock, gives 0.
  for (const Case& c : {Case{SDLK_a, 'A'}, Case{SDLK_z, 'Z'}, Case{SDLK_0, '0'}, Case{SDLK_9, '9'},
                        Case{SDLK_ESCAPE, 0x1B}, Case{SDLK_RETURN, 0x0D}, Case{SDLK_SPACE, 0x20},
                        Case{SDLK_F1, 0x70}, Case{SDLK_F12, 0x7B}, Case{SDLK_LEFT, 0x25},
                        Case{SDLK_DOWN, 0x28}, Case{SDLK_CAPSLOCK, 0}}) {
    EXPECT_EQ(VirtualKeyFromSdl(c.key), c.virtualKey) << SDL_GetKeyName(c.key);
  }
}

}  // namespace
