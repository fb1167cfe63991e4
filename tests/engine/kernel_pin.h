#pragma once

// Pins one of the fast sweep's kernels for a test and restores the previous
// choice afterwards.

#include "engine/propagate_fast.h"

class KernelPin {
 public:
  explicit KernelPin(engine::fast::Kernel kernel) : previous_(engine::fast::SelectKernel(kernel)) {}
  ~KernelPin() { engine::fast::SelectKernel(previous_); }
  KernelPin(const KernelPin&) = delete;
  KernelPin& operator=(const KernelPin&) = delete;

 private:
  engine::fast::Kernel previous_;
};
