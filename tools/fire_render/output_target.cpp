#include "tools/fire_render/output_target.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "tools/fire_render/render_options.h"

namespace fire_render {
namespace {

// Links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinks = 40;

// The text of the link at `path`, or empty with errno set.
std::string ReadLink(const std::string& path) {
  std::string text(PATH_MAX, '\0');
  const ssize_t size = readlink(path.c_str(), text.data(), text.size());
  if (size < 0 || static_cast<std::size_t>(size) >= text.size()) return {};
  text.resize(static_cast<std::size_t>(size));
  return text;
}

std::string Failed(int error) { return std::strerror(error); }

}  // namespace

std::string OutputTarget::Shown() const { return kind == Kind::StandardOutput ? "standard output" : name; }

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

OutputTarget ResolveTarget(const std::string& name) {
  OutputTarget target;
  target.name = name;
  if (name == kStandardOutput) {
    target.kind = OutputTarget::Kind::StandardOutput;
    if (fstat(STDOUT_FILENO, &target.existing) != 0) target.problem = Failed(errno);
    return target;
  }
  // What the name finally points to, links and /proc's fd links included.
  bool exists = stat(name.c_str(), &target.existing) == 0;
  if (!exists && errno != ENOENT) {
    target.problem = Failed(errno);
    return target;
  }
  if (exists && S_ISDIR(target.existing.st_mode)) {
    target.problem = Failed(EISDIR);
    return target;
  }
  if (exists && !S_ISREG(target.existing.st_mode)) {
    target.kind = OutputTarget::Kind::InPlace;
    return target;
  }
  // A regular file, or nothing yet: follow the links one by one to the name
  // that is replaced or created.
  std::string path = name;
  for (int links = 0;; ++links) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (links == kMaxLinks) {
      target.problem = Failed(ELOOP);
      return target;
    }
    const std::string to = ReadLink(path);
    if (to.empty()) {
      target.problem = Failed(errno != 0 ? errno : ENAMETOOLONG);
      return target;
    }
    path = to.starts_with('/') ? to : DirectoryOf(path) + "/" + to;
  }
  target.directory = DirectoryOf(path);
  target.leaf = BaseName(path);
  if (target.leaf.empty()) {
    target.problem = "not a file name";
    return target;
  }
  target.kind = exists ? OutputTarget::Kind::Replace : OutputTarget::Kind::Create;
  if (!exists) {
    const std::unique_ptr<char, decltype(&free)> real(realpath(target.directory.c_str(), nullptr), &free);
    target.resolved = real ? std::string(real.get()) + "/" + target.leaf : path;
  }
  return target;
}

bool SameFile(const OutputTarget& a, const OutputTarget& b) {
  const bool aExists = a.kind != OutputTarget::Kind::Create;
  const bool bExists = b.kind != OutputTarget::Kind::Create;
  if (!a.problem.empty() || !b.problem.empty()) return a.name == b.name;
  if (aExists != bExists) return false;
  if (aExists) return a.existing.st_dev == b.existing.st_dev && a.existing.st_ino == b.existing.st_ino;
  return a.resolved == b.resolved;
}

}  // namespace fire_render
