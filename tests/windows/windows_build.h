#pragma once

// Where the Windows build's executables are, and what each should be.

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace windows_test {

// One image of an executable's icon.
struct IconSize {
  int width;
  int height;
  int bitCount;  // 1: monochrome, 4: 16 colours, 8: 256 colours
};

struct WindowsProgram {
  std::string name;               // "Fire", "Emberlux_", "Fire.scr"
  std::string relativePath;       // inside the Windows build directory
  std::vector<std::string> mustImport;   // DLLs the program calls
  std::vector<std::string> mustNotImport;
  std::vector<IconSize> icon;     // the executable's icon images, in order
  // The version resource's InternalName and OriginalFilename, and its
  // FileDescription (empty: it has none).
  std::string internalName;
  std::string originalFilename;
  std::string description;
  // Its other strings (CompanyName, ProductName, LegalCopyright), by name.
  std::map<std::string, std::string> otherStrings;
};

const std::vector<WindowsProgram>& WindowsPrograms();

// The Windows build directory this test was configured with.
std::filesystem::path WindowsBuildDir();
std::filesystem::path ExecutablePath(const WindowsProgram& program);

// Why the executable cannot be tested, or empty when it exists.
std::string MissingExecutable(const WindowsProgram& program);

// The screen saver in WindowsPrograms().
const WindowsProgram& ScreenSaver();

// For gtest's parameter names: the name's letters and digits.
std::string ProgramName(const WindowsProgram& program);
// How gtest prints a program in test names and messages.
void PrintTo(const WindowsProgram& program, std::ostream* out);

}  // namespace windows_test
