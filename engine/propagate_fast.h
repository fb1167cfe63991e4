#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/heat_field.h"

// The fast sweep comes in several kernels that give identical results: a
// portable scalar one, a portable vector one (NEON on aarch64, SIMD128 on
// WebAssembly, SSE2 on x86-64), and on x86 one for SSE2 and one for AVX2,
// chosen at run time from what the processor offers (detecting the features
// is apart from choosing by them, so the choice can be tried for any
// processor). Tests and benchmarks may pin a kernel.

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

// What a processor offers that some kernel needs.
struct CpuFeatures {
  bool sse2 = false;
  bool avx2 = false;
  // 128-bit vectors in the instruction set this program was built for (the
  // vector kernel's).
  bool vector128 = false;
};

// This processor's features, detected once.
CpuFeatures DetectedCpuFeatures();

const char* KernelName(Kernel kernel);
// Whether a processor with `features` runs `kernel` (built into this program).
bool IsSupported(Kernel kernel, const CpuFeatures& features);
bool IsSupported(Kernel kernel);  // on this processor
// The kernel for a processor with `features`: `pinned` when it runs there,
// else the best one that does.
Kernel ChooseKernel(const CpuFeatures& features, std::optional<Kernel> pinned = std::nullopt);
// The best kernel this processor runs.
Kernel BestKernel();
// The kernel engine::PropagateAndMap uses; BestKernel() unless pinned.
Kernel SelectedKernel();
// Pins `kernel` when a processor with `features` runs it, else the best
// kernel that one runs; a feature counts only where this processor has it
// too (tests pass fewer to see the fallbacks). Returns the previous selection.
Kernel SelectKernel(Kernel kernel, const CpuFeatures& features = DetectedCpuFeatures());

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

// Grows the calling thread's scratch to what `kernel` needs for fields up to
// `fieldWidth` wide, so that not even the first sweep of such a field
// allocates.
void ReserveScratch(Kernel kernel, std::size_t fieldWidth);

// One entry point per kernel and field type; all of them equal
// engine::reference::PropagateAndMap bit for bit. Each kernel's Reserve*
// grows the scratch as its sweeps would. The entry with `coldAbove` is
// engine::PropagateAndMap's with a bound, less the rows of phases 1 and 2.
void SweepScalar(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepScalar(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
int SweepScalar(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove);
void ReserveScalar(std::size_t fieldWidth);
#if FIRE_ENGINE_VECTOR
void SweepVector(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepVector(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
int SweepVector(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove);
void ReserveVector(std::size_t fieldWidth);
#endif
#if FIRE_ENGINE_X86
void SweepSse2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepSse2(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
int SweepSse2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove);
void ReserveSse2(std::size_t fieldWidth);
void SweepAvx2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface);
void SweepAvx2(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface);
int SweepAvx2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove);
void ReserveAvx2(std::size_t fieldWidth);
#endif

}  // namespace engine::fast
