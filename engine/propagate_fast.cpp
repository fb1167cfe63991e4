// engine::PropagateAndMap: the strip sweep, through the best kernel the
// processor supports.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/heat_field.h"
#include "engine/propagate_fast.h"

namespace engine {
namespace fast {
namespace {

bool HasSse2() {
#if defined(__SSE2__)
  return true;
#elif FIRE_ENGINE_X86
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

bool HasAvx2() {
#if FIRE_ENGINE_X86
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

std::atomic<Kernel>& Selection() {
  static std::atomic<Kernel> selection{BestKernel()};
  return selection;
}

template <typename Field>
void Dispatch(Field& field, const ColorTable& table, const PixelSurface& surface) {
  switch (SelectedKernel()) {
#if FIRE_ENGINE_X86
    case Kernel::kAvx2:
      SweepAvx2(field, table, surface);
      return;
    case Kernel::kSse2:
      SweepSse2(field, table, surface);
      return;
#endif
#if FIRE_ENGINE_VECTOR
    case Kernel::kVector:
      SweepVector(field, table, surface);
      return;
#endif
    default:
      SweepScalar(field, table, surface);
      return;
  }
}

}  // namespace

const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return "scalar";
    case Kernel::kVector:
      return "vector";
    case Kernel::kSse2:
      return "sse2";
    case Kernel::kAvx2:
      return "avx2";
  }
  return "?";
}

bool IsSupported(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return true;
    case Kernel::kVector:
      return FIRE_ENGINE_VECTOR != 0;
    case Kernel::kSse2:
      return HasSse2();
    case Kernel::kAvx2:
      return HasAvx2();
  }
  return false;
}

Kernel BestKernel() {
  if (IsSupported(Kernel::kAvx2)) return Kernel::kAvx2;
  if (IsSupported(Kernel::kSse2)) return Kernel::kSse2;
  // Where there is no x86 kernel; on x86 the vector kernel is SSE2 again.
  if (!FIRE_ENGINE_X86 && IsSupported(Kernel::kVector)) return Kernel::kVector;
  return Kernel::kScalar;
}

Kernel SelectedKernel() { return Selection().load(std::memory_order_relaxed); }

Kernel SelectKernel(Kernel kernel) {
  if (!IsSupported(kernel)) kernel = BestKernel();
  return Selection().exchange(kernel, std::memory_order_relaxed);
}

void StripScratch::Reserve(std::size_t ringColumns, std::size_t columnDepth, std::size_t fieldWidth) {
  if (ringColumns > columns || columnDepth > depth) {
    columns = std::max(columns, ringColumns);
    depth = std::max(depth, columnDepth);
    before.assign(columns * depth, 0);
    after.assign(columns * depth, 0);
  }
  if (fieldWidth > width) {
    width = fieldWidth;
    keptTop.assign(2 * width, 0);
  }
}

StripScratch& ThreadScratch() {
  thread_local StripScratch scratch;
  return scratch;
}

}  // namespace fast

void PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  fast::Dispatch(field, table, surface);
}

void PropagateAndMap(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  fast::Dispatch(field, table, surface);
}

}  // namespace engine
