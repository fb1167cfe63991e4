// Which button sequences make Click and DblClick.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/click_rule.h"

namespace {

// Feeds a sequence of events to the rule: 'p' a press, 'P' a press that is
// the second of a double-click, 'r' a release over the client area, 'o' one
// outside it, 'u' a release over the client area whose button state shows
// a press the window did not see, 'L' the pointer leaving with the button
// held, 'l' leaving with it up, 'f' the window losing the focus. Returns
// the events raised: 'C' Click, 'D' DblClick.
std::string Raised(std::string_view steps) {
  platform::ClickRule rule;
  std::string raised;
  for (const char step : steps) {
    if ((step == 'p' || step == 'P') && rule.Press(step == 'P')) raised += 'D';
    if ((step == 'r' || step == 'o' || step == 'u') && rule.Release(step != 'o', step != 'u')) raised += 'C';
    if (step == 'L' || step == 'l') rule.PointerLeft(step == 'L');
    if (step == 'f') rule.FocusLost();
  }
  return raised;
}

TEST(ClickRule, RaisesClickAndDblClickAsAWindowDoes) {
  struct Case {
    const char* name;
    const char* steps;
    const char* raised;
  };
  for (const Case& c : std::vector<Case>{
           {"single click", "pr", "C"},
           {"double-click: DblClick on the second press, its release no click", "prPr", "CD"},
           {"DblClick comes with the press, before any release", "prP", "CD"},
           {"a third press starts over as a click", "prPrpr", "CDC"},
           {"release outside the client area", "po", ""},
           {"release without a press on the window", "r", ""},
           {"a second release after a click", "prr", "C"},
           {"after a double-click's release, a new press clicks", "Prpr", "DC"},
           {"a press released outside, then a click", "popr", "C"},
           {"dragged out and back in with the button held: a click", "pLr", "C"},
           // A press whose release never came: each of these shows it is over.
           {"the pointer left with the button up: the next release is no click", "plr", ""},
           {"the release outside never came; leaving after it, the button up", "pLlr", ""},
           {"the window lost the focus between press and release", "pfr", ""},
           {"focus lost while dragged outside", "pLfr", ""},
           {"a release ending a press the window did not see", "pu", ""},
           {"a press made elsewhere and released over the window", "pLu", ""},
           // Forgetting a press spoils nothing that follows.
           {"a click after a forgotten press", "plpr", "C"},
           {"a double-click after a forgotten press", "pfprPr", "CD"},
           {"leaving with the button up after a click changes nothing", "prl", "C"},
           {"leaving with the button held keeps a double-click's second press", "PLr", "D"},
       }) {
    EXPECT_EQ(Raised(c.steps), c.raised) << c.name;
  }
}

}  // namespace
