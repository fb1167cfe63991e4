#pragma once

#include <csignal>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>

#include "tools/fire_render/output_target.h"

namespace fire_render {

// A failure worth one line to the user: what went wrong with which file.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A hidden name in a directory, for the signal handler to remove: a fixed
// buffer, so removing needs nothing but unlinkat().
struct NamedTemporary {
  int directory = -1;
  char name[32] = {};
};

// One output on its way to its target. The process's own descriptors and
// special files (devices, FIFOs, sockets) are written in place. A regular
// file is written to an unnamed temporary file in the final target's
// directory (O_TMPFILE) and put in place only when every output is complete:
// a new file is linked straight under its name, a replaced one is given a
// hidden name right before it is renamed onto the target, with the owner,
// group and permission bits (never a set-id or sticky bit) of the very file
// that was looked at and checked, read through the descriptor held on it. Where the file system has no unnamed
// files, the temporary file is named from the start and removed on failure
// or by RemovePendingTemporaries(). Until Commit() the target is untouched;
// destroying an uncommitted output leaves nothing.
class PendingOutput {
 public:
  enum class Temporary { UnnamedIfPossible, Named };

  // Opens now, so an unwritable place is found before any work is done.
  // Throws RenderError naming the file.
  explicit PendingOutput(OutputTarget target, Temporary temporary = Temporary::UnnamedIfPossible);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // The name for messages ("standard output" for "-").
  const std::string& Path() const { return shown_; }
  std::FILE* File() const { return file_; }
  bool WrittenInPlace() const { return target_.kind == OutputTarget::Kind::OwnDescriptor ||
                                       target_.kind == OutputTarget::Kind::InPlace; }
  // The hidden name while there is one, else empty.
  std::string TemporaryName() const { return temporary_.name; }

  // Flushes the output and reports any failed write; an output written in
  // place is closed.
  void Finish();
  // A regular file's temporary is put on the disk.
  void Sync();
  // Checks that the target is still what it was found to be: the same file
  // if it is replaced, nothing if it is created.
  void Check() const;
  // Gives the temporary file the owner, group and mode it will have under
  // its name (a replaced file's, or a new file's); once, before the first
  // commit. Throws RenderError if the system refuses either.
  void GiveOwnerAndMode();
  // Puts the synced temporary file in place of the target. Call with the
  // terminating signals held.
  void Commit();

 private:
  [[noreturn]] void Fail(int error) const;
  [[noreturn]] void Fail(const std::string& what, int error) const;
  [[noreturn]] void Changed() const;
  void OpenInPlace();
  void OpenTemporary(Temporary temporary);
  void NameHidden();
  void Register();
  void Unregister();

  OutputTarget target_;
  std::string shown_;
  std::FILE* file_ = nullptr;
  bool unnamed_ = false;
  NamedTemporary temporary_;
  bool registered_ = false;
  bool committed_ = false;
  bool ownerAndModeGiven_ = false;
};

// Finishes every output, syncs every regular one, then, with the
// terminating signals held, checks every target and commits them one by
// one: a failure anywhere before the first rename changes none of the
// regular files. Throws RenderError; if a commit still fails after others
// succeeded, the message names the files already replaced.
void CommitAll(std::span<PendingOutput* const> outputs);

// The signals on which the tool removes its named temporary files before
// dying (main installs the handler); they are held back while such a file
// is created and registered, so that none can be left between the two, and
// across the whole commit, so that it is not cut short between two renames.
inline constexpr int kTerminatingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

// Removes every hidden temporary file still registered. Safe to call from a
// signal handler: it only uses a fixed table and unlinkat().
void RemovePendingTemporaries();

}  // namespace fire_render
