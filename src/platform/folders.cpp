#include "platform/folders.h"

#include <stdlib.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace tlx::platform {

namespace {

PathState StateOf(const fs::file_status& st, const std::error_code& ec) {
  PathState s;
  s.error = ec;
  switch (st.type()) {
    case fs::file_type::not_found: s.kind = PathKind::kMissing; break;
    case fs::file_type::none: s.kind = PathKind::kUnknown; break;
    case fs::file_type::regular: s.kind = PathKind::kRegular; break;
    case fs::file_type::directory: s.kind = PathKind::kDirectory; break;
    case fs::file_type::symlink: s.kind = PathKind::kLink; break;
    default: s.kind = PathKind::kOther; break;
  }
  return s;
}

}  // namespace

PathState EntryState(const Path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  return StateOf(st, ec);
}

PathState FollowedState(const Path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return StateOf(st, ec);
}

std::vector<DirectoryEntry> ListEntries(const Path& dir) {
  std::vector<DirectoryEntry> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    out.push_back({it->path().filename().string(), fs::is_regular_file(st), fs::is_directory(st)});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

std::error_code ListingError(const Path& dir) {
  std::error_code ec;
  fs::directory_iterator listing(dir, ec);
  return ec;
}

bool MakeFolder(const Path& path, std::error_code& error) { return fs::create_directory(path, error); }

void MakeFolders(const Path& path) { fs::create_directories(path); }

uintmax_t RemoveFolderTree(const Path& folder) {
  std::error_code ec;
  const uintmax_t removed = fs::remove_all(folder, ec);
  return ec || removed == static_cast<uintmax_t>(-1) ? 0 : removed;
}

std::optional<Path> MakeScratchFolder(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return Path(pattern);
}

Path AbsolutePath(const Path& path) { return fs::absolute(path); }

Path ResolvedPath(const Path& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
  if (ec) p = fs::absolute(path).lexically_normal();
  return p;
}

}  // namespace tlx::platform
