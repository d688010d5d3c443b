// A directory rebuilt whole beside its place and swapped into it, so that a run cut short at any
// step (a kill, a full disk) leaves either the old directory or the new one in its place, never a
// mixture (the backup directory TBAK).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

namespace tlx::platform {

// The first `limit` bytes of a regular file, opened without following a symlink or waiting on a
// FIFO; nothing when it is missing, not a regular file or cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, size_t limit);

// The new directory is made as PLACE.new-PID beside PLACE; Commit renames the old PLACE to
// PLACE.old-PID, the new one to PLACE, and removes the old. Failures are RunErrors with the error
// number of the failing call (FileErrorNumber) at the locations given.
class DirectoryReplacement {
 public:
  struct Locations {
    int create = 0;  // making the new directory, swapping it in
    int read = 0;    // reading a file to copy
    int write = 0;   // writing and checking a copy
  };
  // A PLACE that exists and is not a directory is a RunError, and nothing is made.
  DirectoryReplacement(std::filesystem::path place, Locations locations);
  // Without a Commit the new directory is removed.
  ~DirectoryReplacement();
  DirectoryReplacement(const DirectoryReplacement&) = delete;
  DirectoryReplacement& operator=(const DirectoryReplacement&) = delete;

  const std::filesystem::path& Place() const { return place_; }

  enum class Copy { kCopied, kNotRegular, kTooLarge };
  // Copies `source` into the new directory as `name`, with the source's mode bits, when it is a
  // regular file (opened without following a symlink, and without waiting on a FIFO or device) of
  // at most `largest` bytes; the copy is synced and read back, its size and bytes checked.
  Copy CopyFile(const std::filesystem::path& source, const std::string& name, uintmax_t largest);
  // Writes a file of the new directory (mode 0644 less the umask), checked as a copy is.
  void WriteFile(const std::string& name, std::string_view bytes);
  // Swaps the new directory into place.
  void Commit();

 private:
  void Write(const std::string& name, std::string_view bytes, mode_t mode);
  [[noreturn]] void Fail(int location, const std::string& what) const;

  std::filesystem::path place_;
  std::filesystem::path new_;
  std::filesystem::path old_;
  Locations locations_;
  bool committed_ = false;
};

// Puts right what replacements of `place` cut short by a kill left (PLACE.new-PID and PLACE.old-PID
// of processes no longer running, names matched without regard to case): a whole new directory
// whose swap was under way is put in place, otherwise the old one stays or is put back; the rest is
// removed. The number of leftovers dealt with.
int RecoverDirectoryReplacement(const std::filesystem::path& place);

}  // namespace tlx::platform
