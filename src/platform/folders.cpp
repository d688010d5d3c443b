#include "platform/folders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/data_dir.h"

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

std::optional<std::string> ReadNamedInput(const Path& file, int64_t limit, std::string* error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error != nullptr) *error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (static_cast<int64_t>(text.size()) + n > limit) {
      if (error != nullptr) *error = "more than " + std::to_string(limit) + " bytes";
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

bool WriteNamedOutput(const Path& file, std::string_view bytes, std::string* error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  bool ok = fd >= 0 && WriteAllBytes(fd, bytes);
  int why = ok ? 0 : errno;
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (!ok && error != nullptr) *error = std::strerror(why);
  return ok;
}

}  // namespace tlx::platform
