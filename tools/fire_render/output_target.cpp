#include "tools/fire_render/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/fire_render/printable_text.h"
#include "tools/fire_render/render_options.h"
#include "tools/fire_render/same_inode.h"

namespace fire_render {
namespace {

// Links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinks = 40;

constexpr int kLookFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

std::string Failed(int error) { return std::strerror(error); }

// The text of the link opened as `link`, or empty with errno set.
std::string ReadLink(int link) {
  std::string text(PATH_MAX, '\0');
  const ssize_t size = readlinkat(link, "", text.data(), text.size());
  if (size < 0) return {};
  if (static_cast<std::size_t>(size) >= text.size()) {
    errno = ENAMETOOLONG;
    return {};
  }
  if (size == 0) errno = ENOENT;  // an empty link leads nowhere, as for the kernel
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// True if `directory` is this process's own /proc/PID/fd (or its thread's),
// whose entries are its open descriptors rather than files.
bool IsOwnDescriptorDirectory(int directory) {
  struct statfs fs {};
  if (fstatfs(directory, &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC) return false;
  struct stat here {};
  if (fstat(directory, &here) != 0) return false;
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat s {};
    if (stat(own, &s) == 0 && SameInode(s, here)) return true;
  }
  return false;
}

// A descriptor number as /proc names it: digits, no sign, no leading zero.
int DescriptorNumber(std::string_view text) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return -1;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The rule of the kernel's protected_symlinks, protected_fifos and
// protected_regular: in a sticky directory that everyone may write, only
// the running user's own entries and the directory owner's are trusted.
bool Untrusted(const struct stat& directory, const struct stat& entry) {
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return shared && entry.st_uid != geteuid() && entry.st_uid != directory.st_uid;
}

// Whether someone besides the running user and root may write in the
// directory, or make themselves able to: it belongs to another user, or
// its group or everyone may write it (whoever is in the group).
bool OthersMayWrite(const struct stat& directory) {
  const bool othersOwn = directory.st_uid != geteuid() && directory.st_uid != 0;
  return othersOwn || (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A link that another user made in a directory that another user may
// write: whoever may change the directory chose where it leads, so it is
// not followed. The running user's and root's links are.
bool UnsafeLink(const struct stat& directory, const struct stat& link) {
  const bool trustedOwner = link.st_uid == geteuid() || link.st_uid == 0;
  return !trustedOwner && OthersMayWrite(directory);
}

// `name` in the directory reached as `directory` (empty: the working
// directory), as the user would write it.
std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// The root directory, as the kernel resolves "/" for this process (its
// chroot, if it has one), whatever the working directory is: through
// /proc's link to it where /proc is there, because an emulator running the
// tool (qemu-user with a sysroot) takes the name "/" for its sysroot but
// passes /proc on. By name where there is no /proc.
Descriptor OpenRoot() {
  Descriptor proc(open("/proc", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct statfs fs {};
  if (proc && fstatfs(proc.Get(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
    Descriptor root(openat(proc.Get(), "self/root", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root) return root;
  }
  return Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Walks `name` from the working directory (or the root), one component at a
// time, and fills in the target; returns false with target.problem set.
bool Walk(OutputTarget& target) {
  const std::string& name = target.name;
  Descriptor directory = name.starts_with('/') ? OpenRoot() : Descriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory) {
    target.problem = Failed(errno);
    return false;
  }
  std::string rest = name;
  // The directory reached so far as a name, to name a refused link.
  std::string walked = name.starts_with('/') ? "/" : "";
  int links = 0;
  for (;;) {
    const auto start = rest.find_first_not_of('/');
    if (start == std::string::npos) {  // the name ends at a directory
      target.problem = Failed(EISDIR);
      return false;
    }
    const auto end = rest.find('/', start);
    const std::string component = rest.substr(start, end == std::string::npos ? end : end - start);
    const std::string after = end == std::string::npos ? "" : rest.substr(end);
    const bool last = after.find_first_not_of('/') == std::string::npos;
    const bool mustBeDirectory = !after.empty();  // "name/" names a directory

    if (component == "." || component == "..") {
      if (component == "..") {
        directory = Descriptor(openat(directory.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!directory) {
          target.problem = Failed(errno);
          return false;
        }
        walked = Joined(walked, "..");
      }
      rest = after;
      continue;
    }
    if (last && !mustBeDirectory) {
      if (const int number = DescriptorNumber(component); number >= 0 && IsOwnDescriptorDirectory(directory.Get())) {
        target.kind = OutputTarget::Kind::OwnDescriptor;
        target.descriptor = number;
        if (fstat(number, &target.existing) != 0) target.problem = Failed(errno);
        return target.problem.empty();
      }
    }
    struct stat here {};
    if (fstat(directory.Get(), &here) != 0) {
      target.problem = Failed(errno);
      return false;
    }
    Descriptor entry(openat(directory.Get(), component.c_str(), kLookFlags));
    if (!entry) {
      if (errno != ENOENT || !last) {
        target.problem = Failed(errno);
        return false;
      }
      if (mustBeDirectory) {
        target.problem = "not a file name";
        return false;
      }
      target.kind = OutputTarget::Kind::Create;
      target.directory = std::move(directory);
      target.leaf = component;
      target.parent = here;
      return true;
    }
    struct stat s {};
    if (fstat(entry.Get(), &s) != 0) {
      target.problem = Failed(errno);
      return false;
    }
    if (S_ISLNK(s.st_mode)) {
      // Refused where it stands: a ".." after it never undoes it.
      if (UnsafeLink(here, s)) {
        target.problem = Printable(Joined(walked, component)) +
                         " is a link owned by another user in a directory they can write";
        return false;
      }
      if (Untrusted(here, s)) {
        target.problem = "not following a link of another user in a sticky directory that others can write";
        return false;
      }
      if (++links > kMaxLinks) {
        target.problem = Failed(ELOOP);
        return false;
      }
      const std::string to = ReadLink(entry.Get());
      if (to.empty()) {
        target.problem = Failed(errno);
        return false;
      }
      if (to.starts_with('/')) {
        walked = "/";
        directory = OpenRoot();
        if (!directory) {
          target.problem = Failed(errno);
          return false;
        }
      }
      rest = to + after;
      continue;
    }
    if (S_ISDIR(s.st_mode)) {
      if (last) {
        target.problem = Failed(EISDIR);
        return false;
      }
      directory = std::move(entry);
      walked = Joined(walked, component);
      rest = after;
      continue;
    }
    if (!last || mustBeDirectory) {
      target.problem = Failed(ENOTDIR);
      return false;
    }
    if ((S_ISREG(s.st_mode) || S_ISFIFO(s.st_mode)) && Untrusted(here, s)) {
      target.problem = "not writing a file of another user in a sticky directory that others can write";
      return false;
    }
    target.kind = S_ISREG(s.st_mode) ? OutputTarget::Kind::Replace : OutputTarget::Kind::InPlace;
    target.directory = std::move(directory);
    target.leaf = component;
    target.file = std::move(entry);
    target.existing = s;
    target.parent = here;
    return true;
  }
}

}  // namespace

void Descriptor::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

std::string OutputTarget::Shown() const { return name == kStandardOutput ? "standard output" : Printable(name); }

OutputTarget ResolveTarget(const std::string& name) {
  OutputTarget target;
  target.name = name;
  if (name == kStandardOutput) {
    target.kind = OutputTarget::Kind::OwnDescriptor;
    target.descriptor = STDOUT_FILENO;
    if (fstat(STDOUT_FILENO, &target.existing) != 0) target.problem = Failed(errno);
    return target;
  }
  if (name.empty()) {
    target.problem = Failed(ENOENT);
    return target;
  }
  Walk(target);
  return target;
}

bool SameFile(const OutputTarget& a, const OutputTarget& b) {
  if (!a.problem.empty() || !b.problem.empty()) return a.name == b.name;
  const bool aExists = a.kind != OutputTarget::Kind::Create;
  const bool bExists = b.kind != OutputTarget::Kind::Create;
  if (aExists != bExists) return false;
  if (aExists) return SameInode(a.existing, b.existing);
  return SameInode(a.parent, b.parent) && a.leaf == b.leaf;
}

}  // namespace fire_render
