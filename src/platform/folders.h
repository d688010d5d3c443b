// Folders and paths as the routines need them beside DataDir's files: what stands at a path, a
// folder's entries, folders made and removed, a scratch folder, a path made absolute. What stands
// at a path is looked at without following a symbolic link (EntryState); only the person's own
// paths, never a data directory's entries, are followed (FollowedState: a drive's folder named in
// the environment may well be a link).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/path.h"

namespace tlx::platform {

// What stands at a path: nothing (the path or a folder on it missing), a regular file, a folder, a
// symbolic link (EntryState only), something else (a FIFO, a device, a socket), or nothing known
// (it could not be looked at: `error` says why).
enum class PathKind { kMissing, kRegular, kDirectory, kLink, kOther, kUnknown };
struct PathState {
  PathKind kind = PathKind::kUnknown;
  std::error_code error;  // the failing look's reason; set for kMissing (no such file) and kUnknown
  // Something stands there (known, and not missing).
  bool Exists() const { return kind != PathKind::kMissing && kind != PathKind::kUnknown; }
};
// The entry itself, never followed: a symbolic link is kLink whatever it points at.
PathState EntryState(const Path& path);
// What the path leads to, symbolic links followed: for paths the person names, never for entries of
// a data directory.
PathState FollowedState(const Path& path);

// An entry of a directory as it stands, not followed: a symlink is neither a regular file nor a
// directory.
struct DirectoryEntry {
  std::string name;
  bool regular = false;
  bool directory = false;
};
// The entries of `dir`, sorted by name; none when it does not exist.
std::vector<DirectoryEntry> ListEntries(const Path& dir);
// Why `dir` cannot be listed; nothing set when it can.
std::error_code ListingError(const Path& dir);

// Makes the folder `path` (its parent must exist); false when it was not made, with `error` set
// unless a folder (or a link to one) stands there already. Nothing is made through a symbolic link
// of the name.
bool MakeFolder(const Path& path, std::error_code& error);
// Makes `path` and the folders above it that are missing; a std::filesystem::filesystem_error (which
// names the path and says why) when one cannot be made.
void MakeFolders(const Path& path);
// Removes a folder with all it holds; symbolic links inside are removed as links, never what they
// point at. Failures are left as they are (the number of entries removed).
uintmax_t RemoveFolderTree(const Path& folder);
// A new, empty folder of this process's own in the system's temporary folder, named `prefix` and
// six characters no other has; nothing when it cannot be made (a std::filesystem::filesystem_error
// when the temporary folder, TMPDIR or /tmp, is not a folder).
std::optional<Path> MakeScratchFolder(std::string_view prefix);

// `path` made absolute against the working folder (not resolved: links and ".." stay).
Path AbsolutePath(const Path& path);
// `path` absolute with its links and ".." resolved as far as it exists; where that fails, absolute
// and lexically normal.
Path ResolvedPath(const Path& path);

// Reads a file the person named (an input of the command line, as --script FILE), followed as
// named (a link, a pipe such as <(...)), up to `limit` bytes; nothing, with the reason in `error`,
// when it cannot be read or holds more.
std::optional<std::string> ReadNamedInput(const Path& file, int64_t limit, std::string* error);
// Writes `bytes` as the whole of a file the person named (an output of the command line, as
// --screen-out FILE): followed as named, so that /dev/null, /dev/stdout or a pipe serve too; false,
// with the reason in `error`, when it cannot be made or written.
bool WriteNamedOutput(const Path& file, std::string_view bytes, std::string* error);

}  // namespace tlx::platform
