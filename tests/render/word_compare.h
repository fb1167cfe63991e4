#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

namespace render_test {

// Equal word for word; on a difference names the first differing pixel
// (x, y) of a W-wide picture and how many differ, instead of dumping both.
template <typename Word>
::testing::AssertionResult SameWords(const std::vector<Word>& actual, const std::vector<Word>& expected, int width) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const auto w = static_cast<std::size_t>(width);
  std::ostringstream message;
  message << differing << " of " << actual.size() << " values differ; first at (" << first % w << ", " << first / w
          << "): " << static_cast<std::int64_t>(actual[first]) << ", expected "
          << static_cast<std::int64_t>(expected[first]);
  return ::testing::AssertionFailure() << message.str();
}

}  // namespace render_test
