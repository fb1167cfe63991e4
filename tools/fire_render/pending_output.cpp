#include "tools/fire_render/pending_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace fire_render {
namespace {

// The hidden names not yet renamed or removed, for the signal handler. A
// small fixed table: the tool has at most four outputs.
constexpr int kSlots = 8;
std::atomic<const NamedTemporary*> pendingNames[kSlots];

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

// The permissions a newly created file gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Gives `name` a fresh ".fire-render-XXXXXXXX" and calls make(name) until it
// does not fail with EEXIST. Short whatever the target's name, so any name
// the file system takes works. Returns 0 or the errno of the failure.
template <typename Make>
int MakeUnique(char (&name)[32], Make make) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned mixed = (static_cast<unsigned>(now.tv_nsec) * 2654435761u) ^
                           (static_cast<unsigned>(getpid()) << 16) ^ (counter.fetch_add(1) * 40503u);
    std::snprintf(name, sizeof name, ".fire-render-%08x", mixed);
    if (make(name) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A connection to the listening Unix socket at `path`, or -1.
int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// A copy of standard output or error if it is the file `existing`, or -1:
// how /dev/stdout reaches a socket, which cannot be opened by name.
int DuplicateStandardStream(const struct stat& existing) {
  for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat s {};
    if (fstat(stream, &s) == 0 && s.st_dev == existing.st_dev && s.st_ino == existing.st_ino) {
      return fcntl(stream, F_DUPFD_CLOEXEC, 3);
    }
  }
  return -1;
}

}  // namespace

PendingOutput::PendingOutput(const OutputTarget& target, Temporary temporary)
    : target_(target), shown_(target.Shown()) {
  if (!target_.problem.empty()) throw RenderError("cannot write " + shown_ + ": " + target_.problem);
  if (WrittenInPlace()) {
    OpenInPlace();
  } else {
    OpenTemporary(temporary);
  }
}

void PendingOutput::OpenInPlace() {
  int fd = -1;
  if (target_.kind == OutputTarget::Kind::StandardOutput) {
    fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  } else if (S_ISSOCK(target_.existing.st_mode)) {
    fd = ConnectSocket(target_.name);
    if (fd < 0) {
      const int error = errno;
      fd = DuplicateStandardStream(target_.existing);
      if (fd < 0) errno = error;
    }
  } else {
    fd = open(target_.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  }
  if (fd < 0) Fail(errno);
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    close(fd);
    Fail(error);
  }
}

void PendingOutput::OpenTemporary(Temporary temporary) {
  directory_ = open(target_.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) Fail(errno);
  temporary_.directory = directory_;
  int fd = -1;
  if (temporary == Temporary::UnnamedIfPossible) {
    // The mode is the umask's, as for any new file; a replaced file's mode is
    // set below.
    fd = openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Kernels and file systems without unnamed files say so in these ways.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(errno);
    unnamed_ = fd >= 0;
  }
  if (fd < 0) {
    int error = 0;
    {
      // A signal between creating the file and registering it would leave it behind.
      const TerminatingSignalsHeld held;
      error = MakeUnique(temporary_.name, [&](const char* name) {
        fd = openat(directory_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd < 0 ? -1 : 0;
      });
      if (error == 0) Register();
    }
    if (error != 0) Fail(error);
    if (target_.kind == OutputTarget::Kind::Create) fchmod(fd, NewFileMode());
  }
  if (target_.kind == OutputTarget::Kind::Replace) {
    // Owner first: changing it may clear the set-id bits the mode restores.
    // Only root may give a file away; for anyone else the owner stays ours.
    if (fchown(fd, target_.existing.st_uid, target_.existing.st_gid) != 0) {
      // Not permitted: the replacement belongs to whoever runs the tool.
    }
    fchmod(fd, target_.existing.st_mode & 07777);
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    close(fd);
    Fail(error);
  }
}

PendingOutput::~PendingOutput() {
  if (file_ != nullptr) std::fclose(file_);
  if (registered_ && !committed_) {
    // Removed before it is unregistered, so that a signal in between finds it
    // still registered.
    unlinkat(directory_, temporary_.name, 0);
    Unregister();
  }
  if (directory_ >= 0) close(directory_);
}

void PendingOutput::Fail(int error) const { throw RenderError("cannot write " + shown_ + ": " + Reason(error)); }

void PendingOutput::Finish() {
  errno = 0;
  const bool failed = std::fflush(file_) != 0 || std::ferror(file_) != 0;
  const int error = errno != 0 ? errno : EIO;
  if (failed) Fail(error);
  if (WrittenInPlace()) {
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) Fail(errno);
  }
}

void PendingOutput::Stage() {
  if (WrittenInPlace()) return;
  const int fd = fileno(file_);
  // On the disk before it gets a name, so that a power cut after the rename
  // finds the new bytes, not an empty file.
  if (fsync(fd) != 0 && errno != EINVAL) Fail(errno);
  if (unnamed_) {
    const std::string byNumber = std::string("/proc/self/fd/").append(std::to_string(fd));
    int error = 0;
    {
      // A signal between linking and registering would leave the name behind.
      const TerminatingSignalsHeld held;
      error = MakeUnique(temporary_.name, [&](const char* name) {
        // AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH; /proc's link works for all.
        if (linkat(fd, "", directory_, name, AT_EMPTY_PATH) == 0) return 0;
        if (errno == EEXIST) return -1;
        return linkat(AT_FDCWD, byNumber.c_str(), directory_, name, AT_SYMLINK_FOLLOW);
      });
      if (error == 0) Register();
    }
    if (error != 0) Fail(error);
  }
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) Fail(errno);
}

void PendingOutput::Commit() {
  if (WrittenInPlace()) return;
  if (renameat(directory_, temporary_.name, directory_, target_.leaf.c_str()) != 0) Fail(errno);
  Unregister();
  committed_ = true;
}

void PendingOutput::Register() {
  for (auto& slot : pendingNames) {
    const NamedTemporary* expected = nullptr;
    if (slot.compare_exchange_strong(expected, &temporary_)) break;
  }
  registered_ = true;
}

void PendingOutput::Unregister() {
  for (auto& slot : pendingNames) {
    const NamedTemporary* expected = &temporary_;
    if (slot.compare_exchange_strong(expected, nullptr)) break;
  }
  registered_ = false;
}

void CommitAll(std::span<PendingOutput* const> outputs) {
  for (PendingOutput* output : outputs) output->Finish();
  for (PendingOutput* output : outputs) output->Stage();
  for (PendingOutput* output : outputs) output->Commit();
}

void RemovePendingTemporaries() {
  for (auto& slot : pendingNames) {
    if (const NamedTemporary* temporary = slot.exchange(nullptr)) unlinkat(temporary->directory, temporary->name, 0);
  }
}

}  // namespace fire_render
