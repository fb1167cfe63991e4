#pragma once

// The contents of an RT_VERSION resource (VS_VERSIONINFO).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace windows_test {

struct VersionInfo {
  // VS_FIXEDFILEINFO's versions as "a.b.c.d".
  std::string fileVersion;
  std::string productVersion;
  // StringFileInfo: block name (e.g. "080404B0") to its strings, UTF-8.
  std::map<std::string, std::map<std::string, std::string>> strings;
  // VarFileInfo's Translation: pairs of (language, code page).
  std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
};

// Throws std::runtime_error when the data is not a well-formed VS_VERSIONINFO.
VersionInfo ParseVersionInfo(const std::vector<std::uint8_t>& data);

}  // namespace windows_test
