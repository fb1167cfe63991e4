// The Wayland backend's reading of input: which key symbols give which
// virtual-key codes, and which presses make a double-click.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/wayland/double_click.h"
#include "platform/wayland/key_map.h"

namespace {

TEST(VirtualKeyFromKeysym, GivesWindowsKeyCodes) {
  struct Case {
    std::uint32_t keysym;
    int virtualKey;
  };
  for (const Case& c : {Case{XKB_KEY_a, 'A'}, Case{XKB_KEY_z, 'Z'}, Case{XKB_KEY_Q, 'Q'}, Case{XKB_KEY_0, '0'},
                        Case{XKB_KEY_9, '9'}, Case{XKB_KEY_Escape, 0x1B}, Case{XKB_KEY_Return, 0x0D},
                        Case{XKB_KEY_KP_Enter, 0x0D}, Case{XKB_KEY_space, 0x20}, Case{XKB_KEY_BackSpace, 0x08},
                        Case{XKB_KEY_Tab, 0x09}, Case{XKB_KEY_Shift_R, 0x10}, Case{XKB_KEY_Control_L, 0x11},
                        Case{XKB_KEY_Alt_L, 0x12}, Case{XKB_KEY_F1, 0x70}, Case{XKB_KEY_F12, 0x7B},
                        Case{XKB_KEY_Left, 0x25}, Case{XKB_KEY_Down, 0x28}, Case{XKB_KEY_Delete, 0x2E},
                        Case{XKB_KEY_Caps_Lock, 0}, Case{XKB_KEY_F13, 0}}) {
    char name[64] = {};
    xkb_keysym_get_name(c.keysym, name, sizeof name);
    EXPECT_EQ(platform::wayland::VirtualKeyFromKeysym(c.keysym), c.virtualKey) << name;
  }
}

// A keymap as the compositor sends one: the key named by its evdev code
// gives the code of the symbol the keymap puts there.
TEST(KeyMap, ReadsTheCompositorsKeymap) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  ASSERT_NE(context, nullptr);
  const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) {
    xkb_context_unref(context);
    GTEST_SKIP() << "no XKB data to compile a US keymap with";
  }
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  ASSERT_NE(text, nullptr);
  // As wl_keyboard.keymap hands it over: a descriptor of the text and its
  // terminating zero.
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::size_t size = std::strlen(text) + 1;
  ASSERT_EQ(write(fd, text, size), static_cast<ssize_t>(size));
  std::free(text);
  platform::wayland::KeyMap map;
  EXPECT_EQ(map.VirtualKeyOf(16), 0) << "no keymap yet";
  map.Load(fd, static_cast<std::uint32_t>(size));
  EXPECT_EQ(map.VirtualKeyOf(16), 'Q');  // KEY_Q
  EXPECT_EQ(map.VirtualKeyOf(1), 0x1B);  // KEY_ESC
  EXPECT_EQ(map.VirtualKeyOf(28), 0x0D);  // KEY_ENTER
  EXPECT_EQ(map.VirtualKeyOf(57), 0x20);  // KEY_SPACE
}

// Presses as (x, y) in points at a time in milliseconds: whether each is the
// second of a double-click.
TEST(DoubleClick, SecondPressNearAndSoon) {
  struct Press {
    double x, y;
    std::uint32_t time;
    bool second;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
  };
  const Case cases[] = {
      {"same place, soon", {{10, 10, 1000, false}, {10, 10, 1100, true}}},
      {"at the time limit", {{10, 10, 1000, false}, {10, 10, 1500, true}}},
      {"too late", {{10, 10, 1000, false}, {10, 10, 1501, false}}},
      {"within two points", {{10, 10, 1000, false}, {12, 8, 1100, true}}},
      {"too far across", {{10, 10, 1000, false}, {12.5, 10, 1100, false}}},
      {"too far down", {{10, 10, 1000, false}, {10, 7.5, 1100, false}}},
      {"a third press starts over", {{10, 10, 1000, false}, {10, 10, 1100, true}, {10, 10, 1200, false},
                                     {10, 10, 1300, true}}},
      {"the clock wraps", {{10, 10, 0xFFFFFF00u, false}, {10, 10, 0x10, true}}},
  };
  for (const Case& c : cases) {
    platform::wayland::DoubleClick rule;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      const Press& p = c.presses[i];
      EXPECT_EQ(rule.Press(p.x, p.y, p.time), p.second) << c.name << ", press " << i + 1;
    }
  }
}

}  // namespace
