#include "platform/directory_swap.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

#include "platform/data_dir.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

namespace tlx::platform {

namespace {

constexpr std::string_view kNewMark = ".new-";
constexpr std::string_view kOldMark = ".old-";

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Syncs a directory, so that the renames and files made in it stand.
void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Reads all of `fd` up to `limit` bytes (one more tells that the file is longer).
bool ReadUpTo(int fd, size_t limit, std::string& out) {
  out.clear();
  char buffer[65536];
  while (out.size() <= limit) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit + 1 - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Whether the process `pid` is running (one that cannot be signalled for want of permission is).
bool Running(pid_t pid) { return pid == ::getpid() ? false : (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

std::optional<std::string> ReadRegularFile(const fs::path& path, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string bytes;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadUpTo(fd, limit, bytes);
  ::close(fd);
  if (!ok) return std::nullopt;
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

DirectoryReplacement::DirectoryReplacement(fs::path place, Locations locations)
    : place_(std::move(place)), locations_(locations) {
  const std::string pid = std::to_string(::getpid());
  new_ = place_;
  new_ += std::string(kNewMark) + pid;
  old_ = place_;
  old_ += std::string(kOldMark) + pid;
  struct stat st {};
  mode_t mode = 0755;
  if (::lstat(place_.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      Fail(locations_.create, place_.string() + " is not a directory");
    }
    mode = st.st_mode & 07777;
  }
  std::error_code ec;
  fs::remove_all(new_, ec);  // one of this process's own that a failure left
  if (::mkdir(new_.c_str(), 0700) != 0) Fail(locations_.create, "cannot create " + new_.string());
  if (::chmod(new_.c_str(), mode) != 0) {
    const int saved = errno;
    fs::remove_all(new_, ec);
    errno = saved;
    Fail(locations_.create, "cannot create " + new_.string());
  }
}

DirectoryReplacement::~DirectoryReplacement() {
  if (committed_) return;
  std::error_code ec;
  fs::remove_all(new_, ec);
}

void DirectoryReplacement::Fail(int location, const std::string& what) const {
  throw RunError(FileErrorNumber(errno), location, what + ": " + std::strerror(errno));
}

DirectoryReplacement::Copy DirectoryReplacement::CopyFile(const fs::path& source, const std::string& name,
                                                          uintmax_t largest) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return Copy::kNotRegular;  // a symlink
    Fail(locations_.read, "cannot read " + source.string());
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    Fail(locations_.read, "cannot read " + source.string());
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Copy::kNotRegular;
  }
  if (static_cast<uintmax_t>(st.st_size) > largest) {
    ::close(fd);
    return Copy::kTooLarge;
  }
  std::string bytes;
  const bool read = ReadUpTo(fd, static_cast<size_t>(largest), bytes);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (!read) Fail(locations_.read, "cannot read " + source.string());
  if (bytes.size() > largest) return Copy::kTooLarge;  // grown while read
  Write(name, bytes, st.st_mode & 07777);
  return Copy::kCopied;
}

void DirectoryReplacement::WriteFile(const std::string& name, std::string_view bytes) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  Write(name, bytes, 0644 & ~mask);
}

void DirectoryReplacement::Write(const std::string& name, std::string_view bytes, mode_t mode) {
  const fs::path target = new_ / name;
  const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail(locations_.write, "cannot create " + target.string());
  auto fail = [&](const std::string& what) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    Fail(locations_.write, what + " " + target.string());
  };
  if (::fchmod(fd, mode) != 0) fail("cannot create");
  if (!WriteAllBytes(fd, bytes, 0) || ::fsync(fd) != 0) fail("cannot write");
  // The copy read back: its size and its bytes must be those written.
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("cannot check");
  std::string back(bytes.size(), '\0');
  size_t got = 0;
  while (got < back.size()) {
    ssize_t n = ::pread(fd, back.data() + got, back.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (static_cast<uintmax_t>(st.st_size) != bytes.size() || got != bytes.size() || back != bytes) {
    errno = EIO;
    fail("the copy does not match what was written:");
  }
  if (::close(fd) != 0) Fail(locations_.write, "cannot write " + target.string());
}

void DirectoryReplacement::Commit() {
  SyncDirectory(new_);
  const fs::path parent = place_.parent_path();
  struct stat st {};
  const bool hadOld = ::lstat(place_.c_str(), &st) == 0;
  if (hadOld && ::rename(place_.c_str(), old_.c_str()) != 0) {
    Fail(locations_.create, "cannot move " + place_.string() + " aside");
  }
  if (::rename(new_.c_str(), place_.c_str()) != 0) {
    const int saved = errno;
    if (hadOld) ::rename(old_.c_str(), place_.c_str());
    errno = saved;
    Fail(locations_.create, "cannot put " + new_.string() + " in place");
  }
  committed_ = true;
  SyncDirectory(parent);
  std::error_code ec;
  if (hadOld) fs::remove_all(old_, ec);
}

int RecoverDirectoryReplacement(const fs::path& place) {
  const fs::path parent = place.parent_path();
  const std::string base = Lower(place.filename().string());
  // The leftovers of each process that is gone: its new and its old directory.
  struct Leftovers {
    std::optional<fs::path> made;
    std::optional<fs::path> old;
  };
  std::map<pid_t, Leftovers> byWriter;
  for (const DirectoryEntry& e : ListEntries(parent)) {
    const std::string name = Lower(e.name);
    if (!e.directory || name.size() <= base.size() + kNewMark.size() || name.compare(0, base.size(), base) != 0) continue;
    const std::string mark = name.substr(base.size(), kNewMark.size());
    const std::string digits = name.substr(base.size() + kNewMark.size());
    if ((mark != kNewMark && mark != kOldMark) || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (Running(pid)) continue;
    (mark == kNewMark ? byWriter[pid].made : byWriter[pid].old) = parent / e.name;
  }
  int dealt = 0;
  std::error_code ec;
  for (auto& [pid, left] : byWriter) {
    const bool placed = fs::exists(fs::symlink_status(place, ec));
    if (left.old && !placed) {
      // The old directory had been moved aside, so the new one was whole: it goes in place; without
      // it the old one goes back.
      const fs::path& back = left.made ? *left.made : *left.old;
      if (::rename(back.c_str(), place.c_str()) == 0) {
        if (left.made) left.made.reset();
        else left.old.reset();
      }
      SyncDirectory(parent);
    }
    // A new directory not swapped in was not finished; an old one was replaced.
    if (left.made) fs::remove_all(*left.made, ec);
    if (left.old && fs::exists(fs::symlink_status(place, ec))) fs::remove_all(*left.old, ec);
    ++dealt;
  }
  return dealt;
}

}  // namespace tlx::platform
