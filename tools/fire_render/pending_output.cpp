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
#include <cstdio>
#include <cstring>
#include <utility>

#include "tools/fire_render/same_inode.h"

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

// A connection to the listening Unix socket `socketFile`, opened with O_PATH:
// connecting through /proc's link to it reaches that very socket, whatever
// is at its name by now.
int ConnectSocket(int socketFile) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d", socketFile);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// Links the open file `fd` under `name` in `directory`: with AT_EMPTY_PATH
// where allowed (it needs CAP_DAC_READ_SEARCH), else through /proc's link,
// which works for all. 0, or -1 with errno set.
int LinkOpenFile(int fd, int directory, const char* name) {
  if (linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return -1;
  char byNumber[32];
  std::snprintf(byNumber, sizeof byNumber, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, byNumber, directory, name, AT_SYMLINK_FOLLOW);
}

}  // namespace

PendingOutput::PendingOutput(OutputTarget target, Temporary temporary)
    : target_(std::move(target)), shown_(target_.Shown()) {
  if (!target_.problem.empty()) throw RenderError("cannot write " + shown_ + ": " + target_.problem);
  temporary_.directory = target_.directory.Get();
  if (WrittenInPlace()) {
    OpenInPlace();
  } else {
    OpenTemporary(temporary);
  }
}

void PendingOutput::OpenInPlace() {
  int fd = -1;
  if (target_.kind == OutputTarget::Kind::OwnDescriptor) {
    fd = fcntl(target_.descriptor, F_DUPFD_CLOEXEC, 3);
  } else if (S_ISSOCK(target_.existing.st_mode)) {
    fd = ConnectSocket(target_.file.Get());
  } else {
    // By name again, for writing, but only if it is still the file that was
    // looked at: no link followed, the same inode. Without waiting, so that
    // a FIFO with no reader (or whatever is at the name by now) fails at
    // once instead of blocking; the writes then wait as usual.
    fd = openat(target_.directory.Get(), target_.leaf.c_str(),
                O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) Changed();
    if (fd < 0 && errno == ENXIO && S_ISFIFO(target_.existing.st_mode)) {
      throw RenderError("cannot write " + shown_ + ": the FIFO has no reader");
    }
    struct stat opened {};
    if (fd >= 0 && (fstat(fd, &opened) != 0 || (opened.st_mode & S_IFMT) != (target_.existing.st_mode & S_IFMT) ||
                    !SameInode(opened, target_.existing))) {
      close(fd);
      Changed();
    }
    if (fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      const int error = errno;
      close(fd);
      Fail(error);
    }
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
  const int directory = target_.directory.Get();
  int fd = -1;
  if (temporary == Temporary::UnnamedIfPossible) {
    // The mode is the umask's, as for any new file; a replaced file's owner
    // and mode are given at the commit.
    fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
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
        fd = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd < 0 ? -1 : 0;
      });
      if (error == 0) Register();
    }
    if (error != 0) Fail(error);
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
    unlinkat(temporary_.directory, temporary_.name, 0);
    Unregister();
  }
}

void PendingOutput::Fail(int error) const { throw RenderError("cannot write " + shown_ + ": " + Reason(error)); }

void PendingOutput::Changed() const {
  throw RenderError("cannot write " + shown_ + ": it was changed by another process after fire-render looked at it");
}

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

void PendingOutput::Sync() {
  if (WrittenInPlace()) return;
  // On the disk before it gets its name, so that a power cut after the
  // rename finds the new bytes, not an empty file.
  if (fsync(fileno(file_)) != 0 && errno != EINVAL) Fail(errno);
}

void PendingOutput::Check() const {
  if (WrittenInPlace()) return;
  const int directory = target_.directory.Get();
  // Linking and renaming need to write the directory.
  if (faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) Fail(errno);
  struct stat now {};
  const bool present = fstatat(directory, target_.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (!present && errno != ENOENT) Fail(errno);
  if (target_.kind == OutputTarget::Kind::Replace) {
    if (!present || !S_ISREG(now.st_mode) || !SameInode(now, target_.existing)) Changed();
  } else if (present) {
    Changed();
  }
  if (!unnamed_) {
    struct stat named {};
    struct stat ours {};
    if (fstatat(directory, temporary_.name, &named, AT_SYMLINK_NOFOLLOW) != 0 || fstat(fileno(file_), &ours) != 0 ||
        !SameInode(named, ours)) {
      Changed();
    }
  }
}

void PendingOutput::NameHidden() {
  const int fd = fileno(file_);
  const int error = MakeUnique(temporary_.name, [&](const char* name) {
    return LinkOpenFile(fd, temporary_.directory, name);
  });
  if (error != 0) Fail(error);
  Register();
}

void PendingOutput::Fail(const std::string& what, int error) const {
  throw RenderError("cannot write " + shown_ + ": " + what + ": " + Reason(error));
}

void PendingOutput::GiveOwnerAndMode() {
  if (WrittenInPlace() || ownerAndModeGiven_) return;
  const int fd = fileno(file_);
  struct stat ours {};
  if (fstat(fd, &ours) != 0) Fail(errno);
  uid_t owner = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
  mode_t mode = NewFileMode();
  if (target_.kind == OutputTarget::Kind::Replace) {
    // The file that was looked at and checked, through the descriptor held
    // on it since: never whatever is at its name by now. Only root may give
    // a file away; anyone else keeps the group of a file of their own.
    struct stat old {};
    if (fstat(target_.file.Get(), &old) != 0) Fail(errno);
    if (geteuid() == 0 || old.st_uid == geteuid()) group = old.st_gid;
    if (geteuid() == 0) owner = old.st_uid;
    // The permission bits only: a set-id or sticky bit is never carried
    // to the new file.
    mode = old.st_mode & 0777;
  } else if (unnamed_) {
    mode = ours.st_mode & 07777;  // 0666 less the umask already
  }
  const bool ownerDiffers = owner != static_cast<uid_t>(-1) && owner != ours.st_uid;
  const bool groupDiffers = group != static_cast<gid_t>(-1) && group != ours.st_gid;
  // Owner first: changing it may clear bits that the mode then sets. Only
  // what differs is changed, so a file system without owners or modes takes
  // a file that already has what it holds.
  if ((ownerDiffers || groupDiffers) && fchown(fd, owner, group) != 0) {
    Fail("cannot give it the owner and group of the file it replaces", errno);
  }
  if ((ours.st_mode & 07777) != mode && fchmod(fd, mode) != 0) {
    Fail(target_.kind == OutputTarget::Kind::Replace ? "cannot give it the mode of the file it replaces"
                                                     : "cannot give it the mode of a new file",
         errno);
  }
  ownerAndModeGiven_ = true;
}

void PendingOutput::Commit() {
  if (WrittenInPlace()) return;
  Check();
  GiveOwnerAndMode();
  const int directory = target_.directory.Get();
  const int fd = fileno(file_);
  const char* leaf = target_.leaf.c_str();
  if (target_.kind == OutputTarget::Kind::Replace) {
    // Named only now, so that a SIGKILL leaves a hidden name only in the
    // moment between this link and the rename.
    if (unnamed_) NameHidden();
    if (renameat(directory, temporary_.name, directory, leaf) != 0) Fail(errno);
  } else if (unnamed_) {
    // A new file: linked under its name, which fails if anything is there.
    if (LinkOpenFile(fd, directory, leaf) != 0) {
      if (errno == EEXIST) Changed();
      Fail(errno);
    }
  } else {
    if (renameat2(directory, temporary_.name, directory, leaf, RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) Changed();
      if (errno != EINVAL) Fail(errno);
      // No RENAME_NOREPLACE here: a link, which fails if anything is there.
      if (linkat(directory, temporary_.name, directory, leaf, 0) != 0) {
        if (errno == EEXIST) Changed();
        Fail(errno);
      }
      unlinkat(directory, temporary_.name, 0);
    }
  }
  if (registered_) Unregister();
  committed_ = true;
  // Synced before, so closing cannot lose anything now.
  std::fclose(file_);
  file_ = nullptr;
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
  temporary_.name[0] = '\0';
}

void CommitAll(std::span<PendingOutput* const> outputs) {
  for (PendingOutput* output : outputs) output->Finish();
  for (PendingOutput* output : outputs) output->Sync();
  // Held until every file is in place: a signal now is acted on after the
  // last rename, never between two.
  const TerminatingSignalsHeld held;
  for (PendingOutput* output : outputs) output->Check();
  // Every owner and mode before the first rename, so that one that cannot
  // be given replaces no file at all.
  for (PendingOutput* output : outputs) output->GiveOwnerAndMode();
  std::string written;
  for (PendingOutput* output : outputs) {
    try {
      output->Commit();
    } catch (const RenderError& error) {
      if (written.empty()) throw;
      throw RenderError(std::string(error.what()) + "; already written: " + written);
    }
    if (!output->WrittenInPlace()) written += (written.empty() ? "" : ", ") + output->Path();
  }
}

void RemovePendingTemporaries() {
  for (auto& slot : pendingNames) {
    if (const NamedTemporary* temporary = slot.exchange(nullptr)) unlinkat(temporary->directory, temporary->name, 0);
  }
}

}  // namespace fire_render
