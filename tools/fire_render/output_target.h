#pragma once

#include <sys/stat.h>

#include <string>

namespace fire_render {

// Where an output's bytes go, found before anything is written: standard
// output ("-"), an existing file that is not a regular one (a device, FIFO
// or socket: written in place), an existing regular file (replaced) or a
// name where nothing is yet (created). Links are followed to their final
// target, which is replaced or created in its own directory.
struct OutputTarget {
  enum class Kind { StandardOutput, InPlace, Replace, Create };

  Kind kind = Kind::Create;
  std::string name;       // as given, for messages and for opening in place
  std::string directory;  // Replace and Create: the final target's directory ...
  std::string leaf;       // ... and its name there
  struct stat existing {};  // what is there now, unless Create
  std::string resolved;   // Create: the final name, its directory resolved
  std::string problem;    // why it cannot be written, found while looking

  // "standard output" for "-", otherwise the name.
  std::string Shown() const;
};

OutputTarget ResolveTarget(const std::string& name);

// True if writing one would write the other: the same inode for files that
// exist, the same resolved directory and name for files to be created.
bool SameFile(const OutputTarget& a, const OutputTarget& b);

// The directory part of a path ("." if none) and its last component.
std::string DirectoryOf(const std::string& path);
std::string BaseName(const std::string& path);

}  // namespace fire_render
