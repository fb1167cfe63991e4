#pragma once

#include <cstddef>
#include <vector>

#include "engine/random_source.h"

// Hands out a fixed list of draws, then `fallback` for ever, and counts them.
class ScriptedSource final : public engine::UniformSource {
 public:
  explicit ScriptedSource(std::vector<float> draws = {}, float fallback = 0.0f)
      : draws_(std::move(draws)), fallback_(fallback) {}

  float Next() override {
    const float r = count_ < draws_.size() ? draws_[count_] : fallback_;
    ++count_;
    return r;
  }

  std::size_t Count() const { return count_; }

 private:
  std::vector<float> draws_;
  float fallback_;
  std::size_t count_ = 0;
};
