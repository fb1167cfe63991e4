#pragma once

// Counting a window's allocations. A test executable that links
// `allocation_count` has its global operator new and delete replaced by
// ones that count, per thread, the allocations made while an
// AllocationCount lives on that thread, leaving out those the stand-ins make
// for their records.

#include <cstddef>

namespace standins {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Allocations counted since construction.
  std::size_t Count() const;

 private:
  std::size_t start_;
};

}  // namespace standins
