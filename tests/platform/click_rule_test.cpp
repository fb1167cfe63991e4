// Which button sequences make Click and DblClick.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/click_rule.h"

namespace {

// Feeds a sequence of button events to the rule: 'p' a press, 'P' a press
// that is the second of a double-click, 'r' a release over the client area,
// 'o' one outside it. Returns the events raised: 'C' Click, 'D' DblClick.
std::string Raised(std::string_view steps) {
  platform::ClickRule rule;
  std::string raised;
  for (const char step : steps) {
    if ((step == 'p' || step == 'P') && rule.Press(step == 'P')) raised += 'D';
    if ((step == 'r' || step == 'o') && rule.Release(step == 'r')) raised += 'C';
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
       }) {
    EXPECT_EQ(Raised(c.steps), c.raised) << c.name;
  }
}

}  // namespace
