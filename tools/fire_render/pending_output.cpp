#include "tools/fire_render/pending_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace fire_render {
namespace {

// The temporary files not yet renamed or removed, for the signal handler.
// A small fixed table: the tool has at most four outputs.
constexpr int kSlots = 8;
std::atomic<const char*> pendingNames[kSlots];

void Register(const char* name) {
  for (auto& slot : pendingNames) {
    const char* expected = nullptr;
    if (slot.compare_exchange_strong(expected, name)) return;
  }
}

void Unregister(const char* name) {
  for (auto& slot : pendingNames) {
    const char* expected = name;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

// Holds back the terminating signals for its lifetime.
class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kTerminatingSignals) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~TerminatingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

std::string Reason(int error) { return error != 0 ? std::strerror(error) : "write error"; }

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

// The permissions a newly created file would get: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

PendingOutput::PendingOutput(std::string path) : path_(std::move(path)) {
  struct stat target {};
  if (stat(path_.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
    throw RenderError("cannot write " + path_ + ": it is a directory");
  }
  if (path_.ends_with('/')) throw RenderError("cannot write " + path_ + ": not a file name");
  temporaryPath_ = DirectoryOf(path_) + "/." + BaseName(path_) + ".partial-XXXXXX";
  int fd = -1;
  int createError = 0;
  {
    // A signal between creating the file and registering it would leave it behind.
    const TerminatingSignalsHeld held;
    fd = mkstemp(temporaryPath_.data());
    if (fd >= 0) {
      Register(temporaryPath_.c_str());
    } else {
      createError = errno;
    }
  }
  if (fd < 0) throw RenderError("cannot write " + path_ + ": " + Reason(createError));
  fchmod(fd, NewFileMode());
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    close(fd);
    Discard();
    throw RenderError("cannot write " + path_ + ": " + Reason(error));
  }
}

PendingOutput::~PendingOutput() {
  if (!committed_) Discard();
}

void PendingOutput::Commit() {
  const bool writeFailed = std::ferror(file_) != 0;
  int error = 0;
  const bool flushFailed = std::fflush(file_) != 0;
  if (flushFailed) error = errno;
  const bool closeFailed = std::fclose(file_) != 0;
  if (closeFailed && !flushFailed) error = errno;
  file_ = nullptr;
  if (writeFailed || flushFailed || closeFailed) {
    Discard();
    throw RenderError("cannot write " + path_ + ": " + Reason(error));
  }
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    error = errno;
    Discard();
    throw RenderError("cannot write " + path_ + ": " + Reason(error));
  }
  Unregister(temporaryPath_.c_str());
  committed_ = true;
}

void PendingOutput::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // Removed before it is unregistered, so that a signal in between finds it
  // still registered.
  unlink(temporaryPath_.c_str());
  Unregister(temporaryPath_.c_str());
}

void RemovePendingTemporaries() {
  for (auto& slot : pendingNames) {
    if (const char* name = slot.exchange(nullptr)) unlink(name);
  }
}

}  // namespace fire_render
