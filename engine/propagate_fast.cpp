// engine::PropagateAndMap: the strip sweep, through the best kernel the
// processor supports.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/heat_field.h"
#include "engine/propagate_fast.h"

namespace engine {
namespace fast {
namespace {

// Chooses one sweep kernel at run time and sends every PropagateAndMap call to it. The detected
// features are matched against kKernels, the first match becomes the initial value of Selection(),
// and CallsOf turns that value into function pointers for sweeping and for reserving scratch. The
// selection is shared by the whole process while the scratch belongs to one thread, so a
// reservation helps only sweeps made on the same thread, and it is sized for the kernel it was
// given.
CpuFeatures Detect() {
  CpuFeatures features;
#if defined(__SSE2__)
  features.sse2 = true;
#elif FIRE_ENGINE_X86
  features.sse2 = __builtin_cpu_supports("sse2");
#endif
#if FIRE_ENGINE_X86
  features.avx2 = __builtin_cpu_supports("avx2");
#endif
  features.vector128 = FIRE_ENGINE_VECTOR != 0;
  return features;
}

// Every kernel, best first, with what it needs of the processor (where a
// kernel is not built, as SSE2 and AVX2 off x86, no processor is detected
// offering what it needs).
struct KernelEntry {
  Kernel kernel;
  bool (*runsOn)(const CpuFeatures& features);
};

// ChooseKernel takes the first entry that runs, so the order is the preference. The scalar entry
// accepts any processor and must stay last, or the entries after it could be reached only by
// pinning.
constexpr KernelEntry kKernels[] = {
    {Kernel::kAvx2, [](const CpuFeatures& f) { return f.avx2; }},
    {Kernel::kSse2, [](const CpuFeatures& f) { return f.sse2; }},
    // On x86-64 the same instructions as the SSE2 kernel, measured a little slower.
    {Kernel::kVector, [](const CpuFeatures& f) { return f.vector128; }},
    {Kernel::kScalar, [](const CpuFeatures&) { return true; }},
};

// The local static is initialised on first use, so callers need no set-up step and concurrent
// first calls are safe.
std::atomic<Kernel>& Selection() {
  static std::atomic<Kernel> selection{BestKernel()};
  return selection;
}

// The entry points of one kernel.
struct KernelCalls {
  void (*sweepFire)(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
  void (*sweepEmberlux)(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
  int (*sweepFireBelow)(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove);
  void (*reserve)(std::size_t fieldWidth);
};

// A kernel's entry points; the scalar kernel's for one not built here.
const KernelCalls& CallsOf(Kernel kernel) {
  // The same name appears three times because each member's pointer type picks the matching
  // overload.
  static constexpr KernelCalls kScalarCalls{SweepScalar, SweepScalar, SweepScalar, ReserveScalar};
  switch (kernel) {
#if FIRE_ENGINE_X86
    case Kernel::kAvx2: {
      static constexpr KernelCalls kAvx2Calls{SweepAvx2, SweepAvx2, SweepAvx2, ReserveAvx2};
      return kAvx2Calls;
    }
    case Kernel::kSse2: {
      static constexpr KernelCalls kSse2Calls{SweepSse2, SweepSse2, SweepSse2, ReserveSse2};
      return kSse2Calls;
    }
#endif
#if FIRE_ENGINE_VECTOR
    case Kernel::kVector: {
      static constexpr KernelCalls kVectorCalls{SweepVector, SweepVector, SweepVector, ReserveVector};
      return kVectorCalls;
    }
#endif
    default:
      return kScalarCalls;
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

CpuFeatures DetectedCpuFeatures() {
  static const CpuFeatures detected = Detect();
  return detected;
}

bool IsSupported(Kernel kernel, const CpuFeatures& features) {
  for (const KernelEntry& entry : kKernels) {
    if (entry.kernel == kernel) return entry.runsOn(features);
  }
  return false;
}

bool IsSupported(Kernel kernel) { return IsSupported(kernel, DetectedCpuFeatures()); }

Kernel ChooseKernel(const CpuFeatures& features, std::optional<Kernel> pinned) {
  if (pinned && IsSupported(*pinned, features)) return *pinned;
  for (const KernelEntry& entry : kKernels) {
    if (entry.runsOn(features)) return entry.kernel;
  }
  // The scalar entry already ends the loop with a match; this return only completes the function.
  return Kernel::kScalar;
}

Kernel BestKernel() { return ChooseKernel(DetectedCpuFeatures()); }

// Relaxed order is enough because only the enum value itself is shared; the call tables it leads
// to are constants.
Kernel SelectedKernel() { return Selection().load(std::memory_order_relaxed); }

Kernel SelectKernel(Kernel kernel, const CpuFeatures& features) {
  const CpuFeatures detected = DetectedCpuFeatures();
  // With only sse2 set in `features`, pinning kAvx2 on a processor that has both yields kSse2.
  const CpuFeatures usable{features.sse2 && detected.sse2, features.avx2 && detected.avx2,
                           features.vector128 && detected.vector128};
  return Selection().exchange(ChooseKernel(usable, kernel), std::memory_order_relaxed);
}

// Growing either dimension keeps the larger of the other: 8 x 100 followed by 16 x 50 gives 16 x
// 100. Growth zeroes the buffers and may move them, so it must come before a sweep stores cells or
// takes pointers into them.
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

void ReserveScratch(Kernel kernel, std::size_t fieldWidth) { CallsOf(kernel).reserve(fieldWidth); }

}  // namespace fast

void PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  fast::CallsOf(fast::SelectedKernel()).sweepFire(field, table, surface);
}

void PropagateAndMap(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  fast::CallsOf(fast::SelectedKernel()).sweepEmberlux(field, table, surface);
}

// Row H-4 counts because a spark at column 0 also writes column -1, which in row H-3 is the last
// cell of row H-4. With H = 368, a fresh field's bound of 368 becomes 364, while 200 stays 200.
int PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove) {
  // Phases 1 and 2 write rows H-4 ... H-1 whatever the bound says.
  const int bound = std::min(coldAbove, field.Height() - 4);
  return fast::CallsOf(fast::SelectedKernel()).sweepFireBelow(field, table, surface, bound);
}

}  // namespace engine
