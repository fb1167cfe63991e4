#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

namespace fire_render {

// A descriptor closed by its owner.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Where an output's bytes go, found once, before anything is written:
//  - OwnDescriptor: one of the process's own descriptors, written through
//    it: "-" (standard output), and any name that leads to one (/dev/stdout,
//    /dev/fd/N, /proc/self/fd/N);
//  - InPlace: an existing file that is neither regular nor a directory (a
//    device, FIFO or socket);
//  - Replace: an existing regular file;
//  - Create: a name where nothing is yet.
// The name is walked one component at a time, each looked at without
// following it (O_PATH | O_NOFOLLOW), links read from what was opened, so
// the directory found is the one every later step works in, whatever
// happens to the names on the way meanwhile. An absolute name starts at the
// process's root. A link owned by neither the running user nor root, in a
// directory that anyone else may write (its owner is another user, or its
// group or everyone may write it), is refused where it stands, ".." after
// it included: so no device, FIFO, socket or file is reached through it.
// In a sticky directory that everyone may write, a link, FIFO or regular
// file owned by neither the running user nor the directory's owner is
// refused too, as the kernel's protected_symlinks, protected_fifos and
// protected_regular rules do.
struct OutputTarget {
  enum class Kind { OwnDescriptor, InPlace, Replace, Create };

  Kind kind = Kind::Create;
  std::string name;         // as given, for messages
  int descriptor = -1;      // OwnDescriptor: which one (1 for "-")
  Descriptor directory;     // InPlace, Replace, Create: the final name's directory (O_PATH) ...
  std::string leaf;         // ... and the name in it
  Descriptor file;          // InPlace, Replace: the file itself (O_PATH), so its inode stays its own
  struct stat existing {};  // what is there (OwnDescriptor: what the descriptor refers to), unless Create
  struct stat parent {};    // the directory, for Create
  std::string problem;      // why it cannot be written, found while looking

  // "standard output" for "-", otherwise the name, printable.
  std::string Shown() const;
};

OutputTarget ResolveTarget(const std::string& name);

// True if writing one would write the other: the same inode for files that
// exist, the same directory (device and inode) and name for files to be
// created.
bool SameFile(const OutputTarget& a, const OutputTarget& b);

}  // namespace fire_render
