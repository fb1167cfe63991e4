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

// One output on its way to its target. Standard output and special files
// (devices, FIFOs, sockets) are written in place. A regular file is written
// to an unnamed temporary file in the final target's directory (O_TMPFILE),
// which is linked under a hidden name and renamed onto the target only when
// every output is complete, keeping a replaced file's mode. Where the file
// system has no unnamed files, the temporary file is named from the start
// and removed on failure or by RemovePendingTemporaries(). Until Commit()
// the target is untouched; destroying an uncommitted output leaves nothing.
class PendingOutput {
 public:
  enum class Temporary { UnnamedIfPossible, Named };

  // Opens now, so an unwritable place is found before any work is done.
  // Throws RenderError naming the file.
  explicit PendingOutput(const OutputTarget& target, Temporary temporary = Temporary::UnnamedIfPossible);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // The name for messages ("standard output" for "-").
  const std::string& Path() const { return shown_; }
  std::FILE* File() const { return file_; }
  bool WrittenInPlace() const { return target_.kind == OutputTarget::Kind::StandardOutput ||
                                       target_.kind == OutputTarget::Kind::InPlace; }
  // The hidden name while there is one, else empty.
  std::string TemporaryName() const { return temporary_.name; }

  // Flushes the output and reports any failed write; an output written in
  // place is closed.
  void Finish();
  // A regular file's temporary gets its hidden name and is closed.
  void Stage();
  // Renames the staged file onto the target.
  void Commit();

 private:
  [[noreturn]] void Fail(int error) const;
  void OpenInPlace();
  void OpenTemporary(Temporary temporary);
  void Register();
  void Unregister();

  OutputTarget target_;
  std::string shown_;
  std::FILE* file_ = nullptr;
  int directory_ = -1;
  bool unnamed_ = false;
  NamedTemporary temporary_;
  bool registered_ = false;
  bool committed_ = false;
};

// Finishes every output, then stages every regular one, then commits them:
// a failure anywhere before the renames changes none of the regular files.
// Throws RenderError.
void CommitAll(std::span<PendingOutput* const> outputs);

// The signals on which the tool removes its named temporary files before
// dying (main installs the handler); they are held back while such a file
// is created or linked and registered, so that none can be left between the
// two.
inline constexpr int kTerminatingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

// Removes every hidden temporary file still registered. Safe to call from a
// signal handler: it only uses a fixed table and unlinkat().
void RemovePendingTemporaries();

}  // namespace fire_render
