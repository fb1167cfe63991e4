/*
 * Keeps the one table of expected properties for the Windows executables and derives paths, skip
 * messages and test names from its entries. The tests check MissingExecutable first and skip on a
 * non-empty answer, before they start anything at ExecutablePath.
 */
#include "windows_build.h"

#include <cctype>

namespace windows_test {

const std::vector<WindowsProgram>& WindowsPrograms() {
  // Built on the first call, so test parameters can use it during static initialisation; pointers
  // to its elements, as in WineCase, stay valid. Callers index it by position, so append new
  // programs at the end.
  static const std::vector<WindowsProgram> programs{
      {"Fire", "fire/Fire.exe", {"GDI32.dll", "KERNEL32.dll", "USER32.dll"}, {"gdiplus.dll"},
       {{32, 32, 8}}, "Fire", "Fire.exe", "", {}},
      {"Emberlux_", "emberlux/Emberlux_.exe", {"gdiplus.dll", "KERNEL32.dll", "USER32.dll"}, {},
       {{32, 32, 1}, {32, 32, 4}, {16, 16, 4}}, "Emberlux_", "Emberlux_.exe", "", {}},
      // The screen-saver list shows its description, the file's properties
      // its company, product and copyright, as LICENSE names them.
      {"Fire.scr", "saver/Fire.scr", {"GDI32.dll", "KERNEL32.dll", "USER32.dll"}, {"gdiplus.dll"},
       {{32, 32, 8}}, "Fire", "Fire.scr", "Fire",
       {{"CompanyName", "the Fire and Emberlux_ authors"},
        {"ProductName", "Fire"},
        {"LegalCopyright", "Copyright (c) 2026 the Fire and Emberlux_ authors"}}},
  };
  return programs;
}

const WindowsProgram& ScreenSaver() { return WindowsPrograms()[2]; }

std::filesystem::path WindowsBuildDir() { return FIRE_WINDOWS_BUILD_DIR; }

std::filesystem::path ExecutablePath(const WindowsProgram& program) {
  return WindowsBuildDir() / program.relativePath;
}

std::string MissingExecutable(const WindowsProgram& program) {
  if (std::filesystem::exists(ExecutablePath(program))) return {};
  return ExecutablePath(program).string() +
         " has not been built (cmake --preset windows && cmake --build --preset windows)";
}

std::string ProgramName(const WindowsProgram& program) {
  std::string name;
  for (const char c : program.name) {
    // gtest rejects dots in parameter names: "Fire.scr" becomes "Firescr", still distinct from
    // "Fire". The cast matters because isalnum is undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) name.push_back(c);
  }
  return name;
}

void PrintTo(const WindowsProgram& program, std::ostream* out) { *out << program.name; }

}  // namespace windows_test
