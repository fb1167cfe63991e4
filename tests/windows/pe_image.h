#pragma once

// A small reader of 32-bit PE executables, enough to check from Linux what
// the Windows build produced: the header fields, the imported DLLs and the
// resources. Malformed input throws std::runtime_error.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace windows_test {

struct PeResource {
  std::uint32_t type = 0;      // RT_ICON 3, RT_GROUP_ICON 14, RT_VERSION 16, ...
  std::uint32_t id = 0;        // resources named by a string are not listed
  std::uint32_t language = 0;  // e.g. 0x0804
  std::vector<std::uint8_t> data;
};

class PeImage {
 public:
  static PeImage Read(const std::filesystem::path& path);
  explicit PeImage(std::vector<std::uint8_t> bytes);

  std::uint16_t Machine() const { return machine_; }          // 0x014C: Intel 80386
  std::uint16_t OptionalMagic() const { return magic_; }      // 0x010B: PE32
  std::uint16_t Subsystem() const { return subsystem_; }      // 2: Windows GUI
  const std::vector<std::string>& ImportedDlls() const { return imports_; }
  const std::vector<PeResource>& Resources() const { return resources_; }
  std::vector<const PeResource*> ResourcesOfType(std::uint32_t type) const;
  const PeResource* Find(std::uint32_t type, std::uint32_t id) const;

 private:
  struct Section {
    std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
  };
  std::uint32_t FileOffset(std::uint32_t rva) const;
  void ReadImports(std::uint32_t rva);
  void ReadResources(std::uint32_t rva);

  std::vector<std::uint8_t> bytes_;
  std::vector<Section> sections_;
  std::uint16_t machine_ = 0, magic_ = 0, subsystem_ = 0;
  std::vector<std::string> imports_;
  std::vector<PeResource> resources_;
};

// Little-endian reads with bounds checks.
std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at);

}  // namespace windows_test
