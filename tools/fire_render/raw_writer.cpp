/*
 * Serialises words chunk by chunk through one fixed buffer, so memory use does not grow with the
 * input and the byte order does not depend on the host.
 */
#include "tools/fire_render/raw_writer.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "tools/fire_render/pending_output.h"

namespace fire_render {

void WriteInt32LittleEndian(std::FILE* file, std::span<const std::int32_t> words) {
  constexpr std::size_t kChunkWords = 4096;
  std::array<unsigned char, 4 * kChunkWords> bytes{};
  for (std::size_t start = 0; start < words.size(); start += kChunkWords) {
    // The last chunk may be shorter: 5000 words go out as 4096, then 904.
    const auto chunk = words.subspan(start, std::min(kChunkWords, words.size() - start));
    unsigned char* out = bytes.data();
    for (const std::int32_t word : chunk) {
      // Unsigned, so the shifts bring in zeros: 0x11223344 is stored as 44 33 22 11.
      const auto value = static_cast<std::uint32_t>(word);
      *out++ = static_cast<unsigned char>(value);
      *out++ = static_cast<unsigned char>(value >> 8);
      *out++ = static_cast<unsigned char>(value >> 16);
      *out++ = static_cast<unsigned char>(value >> 24);
    }
    const std::size_t size = 4 * chunk.size();
    if (std::fwrite(bytes.data(), 1, size, file) != size) {
      throw RenderError(errno != 0 ? std::strerror(errno) : "write error");
    }
  }
}

}  // namespace fire_render
