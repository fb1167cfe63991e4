// make_icons: writes the programs' .ico files from the images in the source.
//   make_icons fire OUTPUT.ico       Fire.exe's icon, its window's 256-colour image
//   make_icons emberlux OUTPUT.ico   Emberlux_.exe's generic program icon
//   make_icons fire-png SIZE OUTPUT.png
//                                    Fire's flame drawn for SIZE x SIZE pixels as an
//                                    RGBA PNG, for the icon theme: SIZE an even
//                                    number from 16 to 512

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "fire/fire_icon.h"
#include "tools/make_icons/fire_window_icon.h"
#include "tools/make_icons/ico_file.h"
#include "tools/make_icons/png_file.h"
#include "tools/make_icons/program_icon.h"

namespace {

int Usage() {
  std::cerr << "usage: make_icons fire|emberlux OUTPUT.ico\n"
               "       make_icons fire-png SIZE OUTPUT.png\n";
  return 2;
}

// Writes beside the target and renames, so a failure never leaves a partial file.
bool WriteWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path temporary = path;
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

// make_icons fire-png SIZE OUTPUT.png
int WriteFirePng(const std::string& size, const char* output) {
  int side = 0;
  std::size_t used = 0;
  try {
    side = std::stoi(size, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != size.size() || side < fire::kSmallestIconSize || side > fire::kLargestIconSize || side % 2 != 0) {
    std::cerr << "make_icons: size '" << size << "' is not an even number from " << fire::kSmallestIconSize
              << " to " << fire::kLargestIconSize << "\n";
    return 2;
  }
  const std::vector<std::uint8_t> png =
      make_icons::EncodePng(side, side, make_icons::IconRgba(make_icons::FireIconAt(side), side));
  if (png.empty()) {
    std::cerr << "make_icons: libpng could not encode the " << side << " x " << side << " icon\n";
    return 1;
  }
  if (!WriteWhole(output, png)) {
    std::cerr << "make_icons: cannot write '" << output << "'\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "fire-png") return WriteFirePng(argv[2], argv[3]);
  if (argc != 3) return Usage();
  const std::string which = argv[1];
  std::vector<make_icons::IconImage> images;
  if (which == "fire") {
    images = {make_icons::FireWindowIcon()};
  } else if (which == "emberlux") {
    images = make_icons::GenericProgramIcon();
  } else {
    std::cerr << "make_icons: unknown icon '" << which << "' (use fire or emberlux)\n";
    return 2;
  }
  for (const make_icons::IconImage& image : images) {
    if (const std::string problem = make_icons::CheckImage(image); !problem.empty()) {
      std::cerr << "make_icons: " << which << " icon: " << problem << "\n";
      return 1;
    }
  }
  if (!WriteWhole(argv[2], make_icons::EncodeIco(images))) {
    std::cerr << "make_icons: cannot write '" << argv[2] << "'\n";
    return 1;
  }
  return 0;
}
