/*
 * Loads a whole PE file into memory and extracts its header fields, imported DLL names and
 * resources while constructing. The constructor goes from the MZ header to the PE signature, the
 * optional header and the section table, then follows the import and resource directories. Those
 * hold addresses of the loaded image, which FileOffset turns into file positions by means of
 * sections_, so the sections must be read first. Every failed check throws, so a constructed
 * PeImage has been parsed to the end.
 */
#include "pe_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace windows_test {

namespace {

// In a resource directory entry this bit marks a name given as a string in the first field, and a
// subdirectory instead of a leaf in the second.
constexpr std::uint32_t kHighBit = 0x80000000u;

void Require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(std::string("malformed PE image: ") + what);
}

}  // namespace

std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The second test catches wrap-around: for the largest std::size_t, at + 2 is 1 and would pass
  // the first test.
  Require(at + 2 <= bytes.size() && at + 2 > at, "read past the end");
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The cast comes before the shift so that a high half of 0x8000 or more is not shifted into the
  // sign bit of an int.
  return ReadU16(bytes, at) | static_cast<std::uint32_t>(ReadU16(bytes, at + 2)) << 16;
}

PeImage PeImage::Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return PeImage(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

PeImage::PeImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  Require(ReadU16(bytes_, 0) == 0x5A4D, "no MZ header");
  const std::uint32_t pe = ReadU32(bytes_, 0x3C);
  Require(ReadU32(bytes_, pe) == 0x00004550, "no PE signature");
  const std::size_t coff = pe + 4;
  machine_ = ReadU16(bytes_, coff);
  const std::uint16_t sectionCount = ReadU16(bytes_, coff + 2);
  const std::uint16_t optionalSize = ReadU16(bytes_, coff + 16);
  const std::size_t optional = coff + 20;
  magic_ = ReadU16(bytes_, optional);
  Require(magic_ == 0x010B, "not a PE32 optional header");
  subsystem_ = ReadU16(bytes_, optional + 68);
  const std::uint32_t directoryCount = ReadU32(bytes_, optional + 92);

  // The section table starts where the declared size of the optional header ends, which depends on
  // the number of directories.
  const std::size_t sectionTable = optional + optionalSize;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = sectionTable + 40 * i;
    sections_.push_back({ReadU32(bytes_, at + 12), ReadU32(bytes_, at + 8), ReadU32(bytes_, at + 20),
                         ReadU32(bytes_, at + 16)});
  }
  // Directory entries are 8 bytes each, address first. An index the header does not declare gives
  // 0, the same as an absent directory.
  const auto directory = [&](std::uint32_t index) {
    return index < directoryCount ? ReadU32(bytes_, optional + 96 + 8 * index) : 0u;
  };
  if (const std::uint32_t imports = directory(1); imports != 0) ReadImports(imports);
  if (const std::uint32_t resources = directory(2); resources != 0) ReadResources(resources);
}

// With a section at address 0x2000 and raw offset 0x600, address 0x2010 gives 0x600 + 0x10 =
// 0x610.
std::uint32_t PeImage::FileOffset(std::uint32_t rva) const {
  for (const Section& section : sections_) {
    const std::uint32_t size = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
    if (rva >= section.virtualAddress && rva - section.virtualAddress < size) {
      const std::uint32_t offset = rva - section.virtualAddress;
      Require(offset < section.rawSize, "address in a section's uninitialised part");
      return section.rawOffset + offset;
    }
  }
  throw std::runtime_error("malformed PE image: address outside every section");
}

void PeImage::ReadImports(std::uint32_t rva) {
  // IMAGE_IMPORT_DESCRIPTORs of 20 bytes, the DLL name's address at +12,
  // ended by an all-zero one.
  for (std::uint32_t at = FileOffset(rva);; at += 20) {
    const std::uint32_t nameRva = ReadU32(bytes_, at + 12);
    if (nameRva == 0 && ReadU32(bytes_, at) == 0) break;
    std::string name;
    for (std::uint32_t c = FileOffset(nameRva); ReadU16(bytes_, c) & 0xFF; ++c) {
      name.push_back(static_cast<char>(bytes_[c]));
      Require(name.size() < 256, "DLL name without an end");
    }
    imports_.push_back(name);
  }
}

void PeImage::ReadResources(std::uint32_t rva) {
  // Three levels of IMAGE_RESOURCE_DIRECTORY (type, name, language); their
  // offsets count from the start of the resource directory.
  const std::uint32_t base = FileOffset(rva);
  // Returns the (name or id, offset) pairs of one directory: a 16-byte header with two counts,
  // string-named entries and numbered ones, then 8 bytes per entry.
  const auto entries = [&](std::uint32_t directory) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
    const std::uint32_t at = base + directory;
    const std::uint32_t count = ReadU16(bytes_, at + 12) + static_cast<std::uint32_t>(ReadU16(bytes_, at + 14));
    for (std::uint32_t i = 0; i < count; ++i) {
      list.emplace_back(ReadU32(bytes_, at + 16 + 8 * i), ReadU32(bytes_, at + 20 + 8 * i));
    }
    return list;
  };
  for (const auto& [type, typeDirectory] : entries(0)) {
    if ((type & kHighBit) != 0 || (typeDirectory & kHighBit) == 0) continue;
    for (const auto& [id, idDirectory] : entries(typeDirectory & ~kHighBit)) {
      if ((id & kHighBit) != 0 || (idDirectory & kHighBit) == 0) continue;
      for (const auto& [language, leaf] : entries(idDirectory & ~kHighBit)) {
        Require((leaf & kHighBit) == 0, "a fourth resource level");
        // The leaf is found from the resource base like the directories, but the address it holds
        // is relative to the image and needs FileOffset.
        const std::uint32_t dataRva = ReadU32(bytes_, base + leaf);
        const std::uint32_t size = ReadU32(bytes_, base + leaf + 4);
        const std::uint32_t offset = FileOffset(dataRva);
        // Both values have 32 bits, so the second test rejects a sum that wraps to a small number.
        Require(offset + size <= bytes_.size() && offset + size >= offset, "resource data past the end");
        resources_.push_back({type, id, language,
                              std::vector<std::uint8_t>(bytes_.begin() + offset, bytes_.begin() + offset + size)});
      }
    }
  }
}

// The pointers lead into resources_ and must not outlive the image.
std::vector<const PeResource*> PeImage::ResourcesOfType(std::uint32_t type) const {
  std::vector<const PeResource*> found;
  for (const PeResource& resource : resources_) {
    if (resource.type == type) found.push_back(&resource);
  }
  return found;
}

// Returns the first match in directory order, whatever its language, or null when there is none.
const PeResource* PeImage::Find(std::uint32_t type, std::uint32_t id) const {
  for (const PeResource& resource : resources_) {
    if (resource.type == type && resource.id == id) return &resource;
  }
  return nullptr;
}

}  // namespace windows_test
