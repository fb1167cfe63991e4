#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/heat_field.h"

// The fast sweep comes in several kernels that give identical results: a
// portable scalar one, a portable vector one (NEON on aarch64, SIMD128 on
// WebAssembly, SSE2 on x86-64), and on x86 one for SSE2 and one for AVX2,
// chosen at run time from what the processor offers. Tests and benchmarks
// may pin a kernel.

#if defined(__x86_64__) || defined(__i386__)
#define FIRE_ENGINE_X86 1
#else
#define FIRE_ENGINE_X86 0
#endif

// The vector kernel needs GCC's or Clang's vector extensions, a little-endian
// processor and 128-bit vectors in the baseline instruction set (not so on
// i686, where SSE2 is optional and has its own kernel).
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && \
    (!FIRE_ENGINE_X86 || defined(__SSE2__))
#define FIRE_ENGINE_VECTOR 1
#else
#define FIRE_ENGINE_VECTOR 0
#endif

namespace engine::fast {

enum class Kernel { kScalar, kVector, kSse2, kAvx2 };
// Every kernel, supported here or not.
inline constexpr Kernel kAllKernels[] = {Kernel::kScalar, Kernel::kVector, Kernel::kSse2, Kernel::kAvx2};

const char* KernelName(Kernel kernel);
bool IsSupported(Kernel kernel);
// The best kernel this processor runs.
Kernel BestKernel();
// The kernel engine::PropagateAndMap uses; BestKernel() unless pinned.
Kernel SelectedKernel();
// Pins `kernel` (it must be supported); returns the previous selection.
Kernel SelectKernel(Kernel kernel);

// Working memory of one sweep, owned by the sweeping thread and grown only
// when a field wider than any before arrives, so frames allocate nothing.
// Columns are stored top to bottom, `depth` cells apart, in rings of
// `columns` columns.
struct StripScratch {
  std::vector<std::int16_t> before;   // a strip's cells as the sweep found them
  std::vector<std::int16_t> after;    // the same cells once swept
  std::vector<std::int16_t> keptTop;  // a strip's two top rows before the sweep, for the strip above
  std::size_t columns = 0;
  std::size_t depth = 0;
  std::size_t width = 0;

  void Reserve(std::size_t ringColumns, std::size_t columnDepth, std::size_t fieldWidth);
};

StripScratch& ThreadScratch();

// One entry point per kernel and field type; all of them equal
// engine::reference::PropagateAndMap bit for bit.
void SweepScalar(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepScalar(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
#if FIRE_ENGINE_VECTOR
void SweepVector(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepVector(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
#endif
#if FIRE_ENGINE_X86
void SweepSse2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepSse2(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepAvx2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepAvx2(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
#endif

}  // namespace engine::fast
