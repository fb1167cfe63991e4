// Which button sequences make Click and DblClick.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/click_rule.h"

namespace {

// One button event: a press (second of a double-click or not) or a release
// (over the client area or not).
struct Step {
  enum Kind { kPress, kPressSecond, kReleaseOver, kReleaseOutside } kind;
};

// Feeds the steps and writes down the events raised: 'C' click, 'D' double.
std::string Events(const std::vector<Step::Kind>& steps) {
  platform::ClickRule rule;
  std::string raised;
  for (const Step::Kind step : steps) {
    switch (step) {
      case Step::kPress:
        if (rule.Press(false)) raised += 'D';
        break;
      case Step::kPressSecond:
        if (rule.Press(true)) raised += 'D';
        break;
      case Step::kReleaseOver:
        if (rule.Release(true)) raised += 'C';
        break;
      case Step::kReleaseOutside:
        if (rule.Release(false)) raised += 'C';
        break;
    }
  }
  return raised;
}

TEST(ClickRule, RaisesClickAndDblClickAsAWindowDoes) {
  using enum Step::Kind;
  struct Case {
    const char* name;
    std::vector<Step::Kind> steps;
    std::string raised;
  };
  for (const Case& c : std::vector<Case>{
           {"single click", {kPress, kReleaseOver}, "C"},
           {"double-click: DblClick on the second press, its release no click",
            {kPress, kReleaseOver, kPressSecond, kReleaseOver},
            "CD"},
           {"DblClick comes before the release", {kPress, kReleaseOver, kPressSecond}, "CD"},
           {"third press starts over as a click",
            {kPress, kReleaseOver, kPressSecond, kReleaseOver, kPress, kReleaseOver},
            "CDC"},
           {"release outside the client area", {kPress, kReleaseOutside}, ""},
           {"release without a press on the window", {kReleaseOver}, ""},
           {"a second release after a click", {kPress, kReleaseOver, kReleaseOver}, "C"},
           {"after a double-click's release, a new press clicks",
            {kPressSecond, kReleaseOver, kPress, kReleaseOver},
            "DC"},
       }) {
    EXPECT_EQ(Events(c.steps), c.raised) << c.name;
  }
}

}  // namespace
