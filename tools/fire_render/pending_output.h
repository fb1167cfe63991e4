#pragma once

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace fire_render {

// A failure worth one line to the user: what went wrong with which file.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output file that appears only when complete: it is written to a
// temporary file in the target's directory and renamed onto the target by
// Commit(). Until then the target is untouched; destroying an uncommitted
// output removes the temporary file.
class PendingOutput {
 public:
  // Creates the temporary file now, so an unwritable place is found before
  // any work is done. Throws RenderError.
  explicit PendingOutput(std::string path);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporaryPath_; }
  std::FILE* File() const { return file_; }

  // Flushes and closes the temporary file, then renames it onto the target.
  // Throws RenderError (a write error, a full disk) and leaves no file.
  void Commit();

 private:
  void Discard();

  std::string path_;
  std::string temporaryPath_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

// The signals on which the tool removes its temporary files before dying
// (main installs the handler); they are held back while a temporary file is
// created and registered, so that none can be left between the two.
inline constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes every temporary file still registered. Safe to call from a signal
// handler: it only uses a fixed table and unlink().
void RemovePendingTemporaries();

}  // namespace fire_render
