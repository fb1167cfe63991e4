#include "tests/standins/allocation_count.h"

#include <cstdlib>
#include <new>

#include "tests/standins/standins.h"

namespace {

// Plain integers: operator new must not allocate to count.
thread_local int countingDepth = 0;
thread_local std::size_t allocations = 0;

void Note() {
  if (countingDepth > 0 && !standins::InStandinCall()) {
    ++allocations;
  }
}

void* Allocate(std::size_t size) {
  Note();
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Note();
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
    return block;
  }
  throw std::bad_alloc();
}

}  // namespace

namespace standins {

AllocationCount::AllocationCount() : start_(allocations) { ++countingDepth; }
AllocationCount::~AllocationCount() { --countingDepth; }
std::size_t AllocationCount::Count() const { return allocations - start_; }

}  // namespace standins

// The replaceable forms that allocate; the array and nothrow forms of the
// standard library call these.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
