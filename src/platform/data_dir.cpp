#include "platform/data_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>
#include <bit>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/errors.h"
#include "platform/locations.h"
#include "platform/zlib_library.h"

namespace fs = std::filesystem;

namespace tlx::platform {
namespace {

// Location numbers of the file steps, reported after "Error line = ".
constexpr int kLocOpen = Location::kFileOpen;
constexpr int kLocRead = Location::kFileRead;
constexpr int kLocWrite = Location::kFileWrite;
constexpr int kLocName = Location::kFileName;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void ThrowIo(int location, const std::string& what) {
  throw RunError(FileErrorNumber(errno), location, what + ": " + std::strerror(errno));
}

}  // namespace

int FileErrorNumber(int err) {
  if (err == ENOSPC) return ErrorNumber::kDiskFull;
  if (err == ENOENT) return ErrorNumber::kPathNotFound;
  if (err == EACCES || err == EPERM || err == EROFS) return ErrorNumber::kPermissionDenied;
  return ErrorNumber::kDeviceIoError;
}

namespace {

// The names in the folders names are looked for in (a name is asked for again and again, one not
// there, such as an optional file's, too), in the order each folder lists them and lower-cased
// beside their own spelling. A folder's names are the answer without reading it again while the
// folder stands as it stood when they were read: the same folder (device and inode) with the same
// modification and change times, size and link count (every create, delete and rename of an entry
// changes its modification time). Names read within kRacyWindow of the folder's last change may
// miss a change made in the same tick of the file system's clock: those are not trusted, and a
// name is then looked for as spelt first and the folder read again when it is not found so.
class FolderNames {
 public:
  // The spelling of the entry of `dir` named `name`: that of an entry spelt so, else that of the
  // first entry spelt like it without regard to case; nothing when there is none. `sure` is set
  // when the answer is of names known to be the folder's now (so a name not found is not there).
  // `spelt` is dir / name: a name found so is the answer without reading the folder.
  std::optional<std::string> Find(const fs::path& dir, const std::string& name, const std::string& spelt, bool& sure) {
    sure = false;
    std::lock_guard lock(mutex_);
    struct stat now {};
    const bool stands = ::stat(dir.c_str(), &now) == 0 && S_ISDIR(now.st_mode);
    if (const Folder* known = stands ? Current(dir, now) : nullptr) {
      sure = true;
      return Match(*known, name);
    }
    struct stat st {};
    if (::lstat(spelt.c_str(), &st) == 0) return name;
    if (!stands) return std::nullopt;
    const Folder& read = Read(dir, now);
    sure = read.whole;
    return Match(read, name);
  }

  // The names of the entries of `dir` as they stand now, in the order the folder lists them: the
  // names known while the folder stands as it stood, else read afresh; nothing when `dir` is no
  // folder or cannot be read whole.
  std::optional<std::vector<std::string>> Names(const fs::path& dir) {
    std::lock_guard lock(mutex_);
    struct stat now {};
    if (::stat(dir.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) return std::nullopt;
    const Folder* folder = Current(dir, now);
    if (folder == nullptr) {
      folder = &Read(dir, now);
      if (!folder->whole) return std::nullopt;
    }
    std::vector<std::string> out;
    out.reserve(folder->names.size());
    for (const auto& [lower, own] : folder->names) out.push_back(own);
    return out;
  }

  static FolderNames& Process() {
    static FolderNames names;
    return names;
  }

 private:
  struct Folder {
    std::string path;
    struct stat stamp;
    bool trusted;  // read whole, and not within kRacyWindow of a change
    std::vector<std::pair<std::string, std::string>> names;
    bool whole = false;  // the listing ended without an error
  };

  // The names known of `dir` while it stands as it stood when they were read (`now` its state).
  const Folder* Current(const fs::path& dir, const struct stat& now) const {
    auto it = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == dir.native(); });
    return it != folders_.end() && it->trusted && SameStamp(it->stamp, now) ? &*it : nullptr;
  }

  // The names of `dir` read afresh and kept (`now` its state before the reading).
  const Folder& Read(const fs::path& dir, const struct stat& now) {
    auto it = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == dir.native(); });
    if (it == folders_.end()) {
      if (folders_.size() >= kMaxFolders) folders_.erase(folders_.begin());
      folders_.push_back({dir.native(), {}, false, {}});
      it = folders_.end() - 1;
    }
    it->names.clear();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      std::string own = entry.path().filename().string();
      it->names.emplace_back(Lower(own), std::move(own));
    }
    struct stat after {};
    timespec clock {};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    it->stamp = now;
    it->whole = !ec;
    it->trusted = !ec && ::stat(dir.c_str(), &after) == 0 && SameStamp(now, after) &&
                  Seconds(clock) - Seconds(now.st_mtim) >= kRacyWindow && Seconds(clock) - Seconds(now.st_ctim) >= kRacyWindow;
    return *it;
  }
  static constexpr size_t kMaxFolders = 16;
  // Seconds: the coarsest modification-time step of the file systems a data directory may be on.
  static constexpr double kRacyWindow = 2.0;

  static double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }
  static bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
  static bool SameStamp(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_nlink == b.st_nlink &&
           SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
  }
  static std::optional<std::string> Match(const Folder& f, const std::string& name) {
    const std::string want = Lower(name);
    const std::string* like = nullptr;
    for (const auto& [lower, own] : f.names) {
      if (own == name) return own;
      if (like == nullptr && lower == want) like = &own;
    }
    if (like != nullptr) return *like;
    return std::nullopt;
  }

  std::mutex mutex_;
  std::vector<Folder> folders_;
};

// ResolveCaseInsensitive; `missing` (when given) is set when the folder's names, known to be its
// names now, show that no entry is named so.
fs::path Lookup(const fs::path& dir, const std::string& name, bool* missing) {
  // dir / name, put together as text (the path's parts are split once, not at every step).
  std::string joined = dir.native();
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  bool sure = false;
  const std::optional<std::string> own = FolderNames::Process().Find(dir, name, joined, sure);
  if (missing != nullptr) *missing = sure && !own;
  if (!own || *own == name) return fs::path(std::move(joined));
  return dir / *own;
}

}  // namespace

fs::path ResolveCaseInsensitive(const fs::path& dir, const std::string& name) { return Lookup(dir, name, nullptr); }

DataDir::DataDir(fs::path root) : root_(std::move(root)) {}

fs::path DataDir::Resolve(std::string_view systemName) const {
  return ResolveCaseInsensitive(root_, FileName(systemName));
}

std::string DataDir::FileName(std::string_view systemName) {
  std::string name(systemName);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  std::string lower = Lower(name);
  if (lower.rfind("\\t\\", 0) == 0) name = name.substr(3);
  else if (!name.empty() && name[0] == '\\') name = name.substr(1);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) {
    throw RunError(ErrorNumber::kFileNotFound, kLocName, "bad file name: " + std::string(systemName));
  }
  return name;
}

bool DataDir::Exists(std::string_view systemName) const {
  // Any entry of the name, a symbolic link too (whose open then refuses it by name).
  std::error_code ec;
  return fs::exists(fs::symlink_status(Resolve(systemName), ec));
}

void DataDir::Remove(std::string_view systemName) const {
  std::error_code ec;
  // The error code is ignored, so removing a file that is not there does nothing.
  fs::remove(Resolve(systemName), ec);
}

std::optional<std::string> DataDir::ReadAll(std::string_view systemName) const {
  bool missing = false;
  const std::string name = FileName(systemName);
  const fs::path file = Lookup(root_, name, &missing);
  if (missing) return std::nullopt;
  return ReadFileBytes(file, SystemFileLimit(file.filename().string()).value_or(kLargestOtherFile));
}

namespace {

// What an entry that is not a regular file is, for a refusal.
std::string KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link; tlx does not follow links in a data directory";
  if (S_ISDIR(mode)) return "a directory, not a regular file";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

std::string Named(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return path.filename().string() + (parent.empty() ? std::string() : " in " + parent.string());
}

}  // namespace

int OpenRegularFile(const fs::path& path, int flags, std::string* refusal, mode_t mode) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (refusal != nullptr) {
      if (err != ENOENT && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *refusal = Named(path) + " is " + KindOf(st.st_mode);
      } else {
        *refusal = "cannot open " + path.string() + ": " + std::strerror(err);
      }
    }
    errno = err;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    const bool known = err == 0 || !S_ISREG(st.st_mode);
    ::close(fd);
    if (refusal != nullptr) *refusal = Named(path) + " is " + (known ? KindOf(st.st_mode) : std::strerror(err));
    errno = EINVAL;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

int OpenRegularFileOrThrow(const fs::path& path, int flags, int location, mode_t mode) {
  std::string refusal;
  errno = 0;
  const int fd = OpenRegularFile(path, flags, &refusal, mode);
  if (fd < 0) throw RunError(FileErrorNumber(errno), location, refusal);
  return fd;
}

void RequireOwnFolder(const fs::path& folder, int location) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT) {
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) ThrowIo(location, "cannot make " + folder.string());
  }
  if (::lstat(folder.c_str(), &st) != 0) ThrowIo(location, "cannot use " + folder.string());
  if (!S_ISDIR(st.st_mode)) {
    errno = EINVAL;
    throw RunError(ErrorNumber::kPathNotFound, location,
                   Named(folder) + " is " + (S_ISLNK(st.st_mode) ? std::string("a symbolic link; tlx does not follow links in a data directory")
                                                                 : KindOf(st.st_mode) + ", not a folder"));
  }
}

std::optional<std::string> ReadFileBytes(const fs::path& path, int64_t limit) {
  std::string refusal;
  const int fd = OpenRegularFile(path, O_RDONLY, &refusal);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw RunError(FileErrorNumber(errno), kLocOpen, refusal);
  }
  auto tooLarge = [&](int64_t size) {
    ::close(fd);
    throw RunError(ErrorNumber::kDeviceIoError, kLocRead,
                   "cannot read " + Named(path) + ": it is " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(limit) + " a file of its kind can hold");
  };
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > limit) tooLarge(st.st_size);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      errno = saved;
      ThrowIo(kLocRead, "cannot read " + path.string());
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // A file that grows while it is read is held to the same bound.
    if (static_cast<int64_t>(bytes.size()) > limit) tooLarge(static_cast<int64_t>(bytes.size()));
  }
  ::close(fd);
  return bytes;
}

bool WriteAllBytes(int fd, std::string_view bytes, int64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = offset < 0 ? ::write(fd, bytes.data() + done, bytes.size() - done)
                                 : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                            static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

fs::path TemporaryBeside(const fs::path& target) {
  static std::atomic<unsigned> serial{0};
  fs::path tmp = target;
  tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
  return tmp;
}

namespace {

// The small file this process last found holding the bytes it was to be given, as it stood then.
// While it stands so (the same file, size, mode and times, the times at least kSettled before the
// finding, so that a change in the same tick of the file system's clock cannot hide), it holds them
// still and is not read again: start-up files PARAM.T twice in a row.
class ConfirmedFile {
 public:
  bool HoldsStill(const fs::path& file, const struct stat& now, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    return known_ && path_ == file.native() && SameState(stamp_, now) && bytes_ == bytes;
  }
  void Remember(const fs::path& file, const struct stat& now, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    timespec clock {};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    known_ = bytes.size() <= kLargest && Settled(clock, now.st_mtim) && Settled(clock, now.st_ctim);
    if (!known_) return;
    path_ = file.native();
    stamp_ = now;
    bytes_.assign(bytes);
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    known_ = false;
  }
  static ConfirmedFile& Process() {
    static ConfirmedFile confirmed;
    return confirmed;
  }

 private:
  static constexpr size_t kLargest = 64 * 1024;
  static constexpr long kSettled = 2;  // seconds, as for the folder names
  static bool Settled(const timespec& clock, const timespec& t) {
    return clock.tv_sec - t.tv_sec > kSettled;
  }
  static bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
  static bool SameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
           a.st_nlink == b.st_nlink && SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
  }

  std::mutex mutex_;
  bool known_ = false;
  std::string path_;
  struct stat stamp_ {};
  std::string bytes_;
};

}  // namespace

void WriteFileAtomic(const fs::path& target, std::string_view bytes, bool keepMode, const AtomicWriteErrors& errors,
                     const std::function<void()>& written) {
  auto fail = [&](int location, const std::string& what) {
    throw RunError(errors.numberOf(errno), location, what + ": " + std::strerror(errno));
  };
  // Only a regular file is replaced: a symbolic link or a special file in its place is refused, not
  // followed nor put aside.
  struct stat st {};
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    throw RunError(errors.numberOf(errno), errors.createLocation,
                   "cannot replace " + Named(target) + ": it is " + KindOf(st.st_mode));
  }
  // An existing file keeps its mode bits, and one that is read-only (no write permission for anybody,
  // or none for this user) is not replaced.
  std::optional<mode_t> mode;
  if (keepMode && exists) {
    mode = st.st_mode & 07777;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      errno = EACCES;
      fail(errors.createLocation, target.filename().string() + " is read-only and was not replaced");
    }
    if (::access(target.c_str(), W_OK) != 0) fail(errors.createLocation, "cannot replace " + target.string());
    // A file that already holds these bytes, in a directory where it could be replaced, is left as
    // it stands: the outcome is the same without the cost of a synced rewrite.
    if (static_cast<uintmax_t>(st.st_size) == bytes.size() && ::access(target.c_str(), R_OK) == 0 &&
        ::access(target.parent_path().c_str(), W_OK) == 0 &&
        (ConfirmedFile::Process().HoldsStill(target, st, bytes) ||
         ReadFileBytes(target, static_cast<int64_t>(bytes.size())) == bytes)) {
      ConfirmedFile::Process().Remember(target, st, bytes);
      if (written) written();
      return;
    }
  }
  ConfirmedFile::Process().Forget();
  // A temporary name of this process's own (another copy of the program at work on the same
  // directory writes its own), so that what is renamed into place is one writer's whole file.
  fs::path tmp;
  int fd = -1;
  do {
    tmp = TemporaryBeside(target);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) fail(errors.createLocation, "cannot create " + tmp.string());
  // Closes and removes the temporary file, keeping the errno of the failure.
  auto discard = [&](bool close) {
    int saved = errno;
    if (close) ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
  };
  if (mode && ::fchmod(fd, *mode) != 0) {
    discard(true);
    fail(errors.createLocation, "cannot create " + tmp.string());
  }
  if (!WriteAllBytes(fd, bytes)) {
    discard(true);
    fail(errors.writeLocation, "cannot write " + tmp.string());
  }
  // `bytes` are not used from here on.
  if (written) written();
  if (::fsync(fd) != 0) {
    discard(true);
    fail(errors.writeLocation, "cannot write " + tmp.string());
  }
  if (::close(fd) != 0) {
    discard(false);
    fail(errors.writeLocation, "cannot write " + tmp.string());
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    discard(false);
    fail(errors.writeLocation, "cannot replace " + target.string());
  }
}

std::optional<int64_t> SystemFileLimit(std::string_view fileName) {
  constexpr int64_t kShares = 128, kSectors = 99, kPeriods = 520;
  // The number of sub-portfolios has no fixed bound; the program counts at most a million.
  constexpr int64_t kSubPortfolios = 1000000;
  static const struct {
    const char* name;
    int64_t bytes;
  } kFiles[] = {
      {"param.t", 64 << 10},                        // 60 lines of numbers
      {"units.t", 64 << 10},                        // a line per share
      {"date.t", 10 * kPeriods},                    // a 10-byte date per period
      {"db.t", 2 * kPeriods * kShares},             // a block of 2-byte prices per share
      {"dbsec.t", 2 * kPeriods * kSectors},         // a block of 2-byte index values per sector
      {"nam.t", 32 * kShares},                      // a 32-byte share record per share
      {"snam.t", 26 * kSectors},                    // a 26-byte sector record per sector
      {"beta.t", 12 * kShares},                     // three 4-byte betas per share
      {"namfun.t", 80 * kShares},                   // an 80-byte fundamentals record per share
      {"ttemp.t", 2 * 14 * (kShares + 1)},          // 14 2-byte rows per share after the first 14
      {"tpnam.t", 24 * kSubPortfolios},             // a 24-byte name per sub-portfolio
      {"tport.t", 4 * kShares * kSubPortfolios},    // a 4-byte holding per share per sub-portfolio
  };
  const std::string name = Lower(std::string(fileName));
  for (const auto& f : kFiles) {
    if (name == f.name) return f.bytes;
  }
  // The signal files SIG1.T .. SIG8.T: 16 shares each, a 22-byte record per share and period.
  if (name.size() == 6 && name.compare(0, 3, "sig") == 0 && name[3] >= '1' && name[3] <= '8' && name.compare(4, 2, ".t") == 0) {
    return 22 * 16 * kPeriods;
  }
  return std::nullopt;
}

namespace {

constexpr const char* kJournalName = "COMMIT.JNL";
constexpr std::string_view kJournalHead = "tlx commit journal 2\n";
constexpr std::string_view kJournalFamily = "tlx commit journal ";
// The closing check: "check ", the CRC-32 of all before it in eight hex digits, a line feed.
constexpr std::string_view kJournalCheck = "check ";
constexpr size_t kJournalCheckLength = 6 + 8 + 1;

uint32_t Crc32(std::string_view bytes) {
  const ZlibLibrary* z = ZlibLibrary::Get();
  if (z == nullptr) {
    throw RunError(ErrorNumber::kDeviceIoError, kLocOpen,
                   "the zlib library (libz.so.1) cannot be loaded, and without it no commit journal can be checked");
  }
  uLong crc = z->crc32(0L, Z_NULL, 0);
  while (!bytes.empty()) {
    const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size(), 1u << 30));
    crc = z->crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
    bytes.remove_prefix(n);
  }
  return static_cast<uint32_t>(crc);
}

std::string Hex8(uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

// A name as a refusal quotes it: printable characters only, cut short.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text.substr(0, 40)) out += (c >= 32 && c < 127) ? c : '?';
  if (text.size() > 40) out += "...";
  return out + "\"";
}

// Why a change of `name` at `offset` of `size` bytes is not one the system makes; empty when it is.
std::string ChangeRefusal(const std::string& name, int64_t offset, int64_t size) {
  const std::optional<int64_t> limit = SystemFileLimit(name);
  if (!limit) return "it names " + Quoted(name) + ", which is not a data file of the system";
  if (offset < DataDir::kWholeFile) return "its change of " + name + " has a negative offset";
  const int64_t start = offset == DataDir::kWholeFile ? 0 : offset;
  if (size < 0 || start > *limit || size > *limit - start) {
    return "its change of " + name + " (" + std::to_string(size) + " bytes at byte " + std::to_string(start) +
           ") reaches beyond the " + std::to_string(*limit) + " bytes " + name + " can hold";
  }
  return {};
}

}  // namespace

std::string CommitJournalText(const std::vector<JournalChange>& changes) {
  std::string text(kJournalHead);
  for (const JournalChange& c : changes) {
    text += c.fileName + "\n" + std::to_string(c.offset) + "\n" + std::to_string(c.bytes.size()) + "\n";
    text += c.bytes;
  }
  text += std::string(kJournalCheck) + Hex8(Crc32(text)) + "\n";
  return text;
}

std::optional<std::vector<JournalChange>> ReadCommitJournal(std::string_view text, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<std::vector<JournalChange>> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (text.substr(0, kJournalHead.size()) != kJournalHead) {
    if (text.substr(0, kJournalFamily.size()) == kJournalFamily) {
      return refuse("it is of another version of tlx (" + Quoted(text.substr(0, text.find('\n'))) +
                    "), without a closing check");
    }
    return refuse("it does not begin as a journal of tlx's");
  }
  if (text.size() < kJournalHead.size() + kJournalCheckLength) return refuse("it ends before its closing check");
  const std::string_view tail = text.substr(text.size() - kJournalCheckLength);
  const std::string_view body = text.substr(0, text.size() - kJournalCheckLength);
  if (tail.substr(0, kJournalCheck.size()) != kJournalCheck || tail.back() != '\n') {
    return refuse("it ends without its closing check (it was not written whole)");
  }
  const std::string_view digits = tail.substr(kJournalCheck.size(), 8);
  uint32_t stored = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), stored, 16);
  if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() ||
      digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
    return refuse("its closing check is not eight hex digits");
  }
  if (stored != Crc32(body)) return refuse("its closing check does not match what it holds (it was changed or damaged)");

  std::vector<JournalChange> changes;
  size_t at = kJournalHead.size();
  auto line = [&]() -> std::optional<std::string_view> {
    const size_t end = body.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view l = body.substr(at, end - at);
    at = end + 1;
    return l;
  };
  auto number = [](std::string_view l) -> std::optional<int64_t> {
    int64_t v = 0;
    const auto [end, error] = std::from_chars(l.data(), l.data() + l.size(), v);
    if (l.empty() || error != std::errc() || end != l.data() + l.size()) return std::nullopt;
    return v;
  };
  while (at < body.size()) {
    const std::string count = std::to_string(changes.size() + 1);
    const auto name = line(), offset = line(), size = line();
    if (!name || !offset || !size) return refuse("change " + count + " is cut short");
    const auto o = number(*offset), n = number(*size);
    if (!o || !n) return refuse("change " + count + " has an offset or size that is not a whole number");
    const std::string file(*name);
    if (std::string reason = ChangeRefusal(file, *o, *n); !reason.empty()) return refuse(reason);
    if (static_cast<uint64_t>(*n) > body.size() - at) return refuse("its change of " + file + " is cut short");
    JournalChange c;
    c.fileName = file;
    c.offset = *o;
    c.bytes = std::string(body.substr(at, static_cast<size_t>(*n)));
    at += static_cast<size_t>(*n);
    changes.push_back(std::move(c));
  }
  return changes;
}

namespace {

// Makes one change: in place (synced), or the whole file through a temporary file and a rename.
void ApplyChange(const fs::path& file, const JournalChange& c) {
  if (c.offset == DataDir::kWholeFile) {
    WriteFileAtomic(file, c.bytes, true, AtomicWriteErrors{kLocOpen, kLocWrite, FileErrorNumber});
    return;
  }
  const int fd = OpenRegularFileOrThrow(file, O_RDWR | O_CREAT, kLocOpen);
  if (!WriteAllBytes(fd, c.bytes, c.offset) || ::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    ThrowIo(kLocWrite, "cannot write " + file.string());
  }
  ::close(fd);
}

}  // namespace

void DataDir::CommitTogether(const std::vector<FileChange>& changes) const {
  std::vector<JournalChange> named;
  for (const FileChange& c : changes) {
    JournalChange j{Resolve(c.systemName).filename().string(), c.offset, c.bytes};
    if (std::string reason = ChangeRefusal(j.fileName, j.offset, static_cast<int64_t>(j.bytes.size())); !reason.empty()) {
      throw RunError(ErrorNumber::kBadFileNumber, kLocWrite, "a change of several files was refused: " + reason);
    }
    named.push_back(std::move(j));
  }
  // Every file changed is the directory's own regular file, or none yet, before the journal is written.
  for (const JournalChange& c : named) {
    struct stat st {};
    const fs::path target = root_ / c.fileName;
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      throw RunError(ErrorNumber::kDeviceIoError, kLocOpen, "cannot change " + Named(target) + ": it is " + KindOf(st.st_mode));
    }
  }
  if (named.empty()) return;
  const fs::path journal = root_ / kJournalName;
  if (named.size() > 1) {
    WriteFileAtomic(journal, CommitJournalText(named), false, AtomicWriteErrors{kLocOpen, kLocWrite, FileErrorNumber});
  }
  for (const JournalChange& c : named) ApplyChange(root_ / c.fileName, c);
  if (named.size() > 1) ::unlink(journal.c_str());
}

bool DataDir::CommitWaits() const {
  struct stat st {};
  return ::lstat((root_ / kJournalName).c_str(), &st) == 0;
}

std::string DataDir::CommitWaitingNotice() const {
  const fs::path journal = root_ / kJournalName;
  std::string why;
  try {
    if (const std::optional<std::string> text = ReadFileBytes(journal, kLargestJournal)) {
      std::vector<JournalChange> changes;
      std::vector<fs::path> targets;
      why = JournalRefusal(*text, changes, targets);
    }
  } catch (const RunError& e) {
    why = e.what();
  }
  if (!why.empty()) {
    return journal.string() + ": a change of several files waits, but it is not one tlx can finish (" + why +
           "); look at it, and remove it to go on";
  }
  return journal.string() + ": a change of several files was cut short and waits to be finished; run tlx on " +
         root_.string() + " (or a tlx_csv import into it) to finish it";
}

std::string DataDir::JournalRefusal(const std::string& text, std::vector<JournalChange>& changes,
                                    std::vector<fs::path>& targets) const {
  std::string why;
  auto read = ReadCommitJournal(text, &why);
  if (!read) return why;
  changes = std::move(*read);
  // Every file it changes is the directory's own regular file, or none yet, before any is changed.
  for (const JournalChange& c : changes) {
    targets.push_back(ResolveCaseInsensitive(root_, c.fileName));
    struct stat st {};
    if (::lstat(targets.back().c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return "it changes " + targets.back().filename().string() + ", which is " + KindOf(st.st_mode);
    }
  }
  return "";
}

bool DataDir::FinishInterruptedCommit() const {
  const fs::path journal = root_ / kJournalName;
  const std::string kept = "; nothing of it was made, and it is kept for you to look at";
  std::optional<std::string> text;
  try {
    text = ReadFileBytes(journal, kLargestJournal);
  } catch (const RunError& e) {
    throw RunError(e.Number(), e.Location(), std::string(e.what()) + kept);
  }
  if (!text) return false;
  std::vector<JournalChange> changes;
  std::vector<fs::path> targets;
  if (const std::string why = JournalRefusal(*text, changes, targets); !why.empty()) {
    throw RunError(ErrorNumber::kDeviceIoError, kLocRead, journal.string() + " was not applied: " + why + kept);
  }
  for (size_t i = 0; i < changes.size(); ++i) ApplyChange(targets[i], changes[i]);
  ::unlink(journal.c_str());
  return true;
}

DirectoryLock::DirectoryLock(const fs::path& root) {
  const fs::path file = root / "tlx.lock";
  std::string refusal;
  fd_ = OpenRegularFile(file, O_RDWR | O_CREAT, &refusal);
  if (fd_ < 0) {
    // No directory, or one this user cannot write: nothing to guard.
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EPERM || errno == EROFS) return;
    taken_ = false;
    problem_ = "cannot take the lock of " + root.string() + ": " + refusal;
    return;
  }
  int r = 0;
  do {
    r = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return;
  taken_ = false;
  if (errno != EWOULDBLOCK) {
    problem_ = "cannot take the lock of " + root.string() + " (tlx.lock): " + std::strerror(errno) +
               "; without it another tlx or an import could work on the directory at the same time";
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// The entry `name` of `folder` removed when it is a temporary file of a whole-file rewrite
// ("NAME.tmp.PID.N", a regular file, not a link) whose writer is no longer running.
bool RemoveIfLeftTemporary(const fs::path& folder, const std::string& name) {
  const size_t at = name.rfind(".tmp.");
  if (at == std::string::npos || at == 0) return false;
  // "PID.N" after ".tmp.": two whole numbers and nothing else.
  const char* p = name.data() + at + 5;
  const char* const last = name.data() + name.size();
  pid_t writer = 0;
  unsigned serial = 0;
  const auto pid = std::from_chars(p, last, writer);
  if (pid.ec != std::errc() || pid.ptr == last || *pid.ptr != '.') return false;
  const auto n = std::from_chars(pid.ptr + 1, last, serial);
  if (n.ec != std::errc() || n.ptr != last) return false;
  const fs::path path = folder / name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (writer > 0 && !(::kill(writer, 0) != 0 && errno == ESRCH)) return false;
  return ::unlink(path.c_str()) == 0;
}

// The entry `name` of the data directory `root` removed, with all it holds, when it is an import's
// staging folder (a real folder, not a link) whose writer is no longer running.
bool RemoveIfLeftStagingFolder(const fs::path& root, const std::string& name) {
  if (name.compare(0, DataDir::kStagingPrefix.size(), DataDir::kStagingPrefix) != 0) return false;
  pid_t writer = 0;
  const char* const last = name.data() + name.size();
  const auto pid = std::from_chars(name.data() + DataDir::kStagingPrefix.size(), last, writer);
  if (pid.ec != std::errc() || pid.ptr != last) return false;
  const fs::path path = root / name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (writer > 0 && !(::kill(writer, 0) != 0 && errno == ESRCH)) return false;
  // remove_all removes links inside as links, never what they point at.
  std::error_code ec;
  return fs::remove_all(path, ec) > 0 && !ec;
}

}  // namespace

// The sweeps read a folder's names through the process's folder names: a folder read already (the
// data directory, as its first file is looked up) is not read again while it stands as it stood.
int DataDir::SweepTemporaryFilesIn(const fs::path& folder) {
  int removed = 0;
  for (const std::string& name : FolderNames::Process().Names(folder).value_or(std::vector<std::string>{})) {
    if (RemoveIfLeftTemporary(folder, name)) ++removed;
  }
  return removed;
}

int DataDir::SweepStagingFolders() const {
  int removed = 0;
  for (const std::string& name : FolderNames::Process().Names(root_).value_or(std::vector<std::string>{})) {
    if (RemoveIfLeftStagingFolder(root_, name)) ++removed;
  }
  return removed;
}

int DataDir::SweepPrintLeftovers() const {
  const fs::path prints = root_ / "prints";
  struct stat st {};
  if (::lstat(prints.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  int removed = SweepTemporaryFilesIn(prints);
  for (const std::string& name : FolderNames::Process().Names(prints).value_or(std::vector<std::string>{})) {
    // A text copy claims its job's number first and is written next: one left empty was cut short.
    const fs::path p = prints / name;
    if (Lower(p.extension().string()) != ".txt" || ::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != 0) {
      continue;
    }
    if (::unlink(p.c_str()) == 0) ++removed;
  }
  return removed;
}

fs::path DataDir::MakeStagingFolder() const {
  const fs::path folder = root_ / (std::string(kStagingPrefix) + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (!fs::create_directory(folder, ec)) {
    throw RunError(ErrorNumber::kPathNotFound, kLocOpen, "cannot make the staging folder " + folder.string() + ": " + ec.message());
  }
  return folder;
}

void DataDir::RemoveStagingFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

void DataDir::RecoverFromInterruptedRuns() const {
  FinishInterruptedCommit();
  // The directory's temporary files and staging folders from one reading of its names.
  for (const std::string& name : FolderNames::Process().Names(root_).value_or(std::vector<std::string>{})) {
    if (!RemoveIfLeftTemporary(root_, name)) RemoveIfLeftStagingFolder(root_, name);
  }
  SweepPrintLeftovers();
  // The backup folder TBAK beside the directory, spelt as the backup makes it: finding another
  // spelling would read the names of the folder above the directory at every start (often a large
  // one); the backup sweeps whatever spelling it works on before it begins (SweepOwnFolder).
  SweepOwnFolder(ParentFolder() / "TBAK");
}

int DataDir::SweepOwnFolder(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  return SweepTemporaryFilesIn(folder);
}

fs::path DataDir::ParentFolder() const {
  fs::path root = fs::absolute(root_).lexically_normal();
  if (root.filename().empty() && root.has_parent_path() && root != root.root_path()) root = root.parent_path();
  return root.parent_path();
}

Path DataDir::Beside(const std::string& name) const { return ResolveCaseInsensitive(ParentFolder(), name); }

void DataDir::WriteAllAtomic(std::string_view systemName, std::string_view bytes,
                             const std::function<void()>& written) const {
  WriteFileAtomic(Resolve(systemName), bytes, true, AtomicWriteErrors{kLocOpen, kLocWrite, FileErrorNumber}, written);
}

namespace {
std::vector<fs::path> EntriesWithExtension(const fs::path& root, std::string_view extension, bool regular) {
  std::vector<fs::path> out;
  std::string ext = Lower(std::string(extension));
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    // A symbolic link is never one of the directory's files, whatever it points at.
    std::error_code kind;
    if (fs::is_regular_file(entry.symlink_status(kind)) != regular) continue;
    std::string name = Lower(entry.path().filename().string());
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
      out.push_back(entry.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

std::vector<fs::path> DataDir::FilesWithExtension(std::string_view extension) const {
  return EntriesWithExtension(root_, extension, true);
}

std::vector<fs::path> DataDir::NonFilesWithExtension(std::string_view extension) const {
  return EntriesWithExtension(root_, extension, false);
}

RecordFile::RecordFile(const fs::path& path, size_t recordLength) : path_(path), recordLength_(recordLength) {
  fd_ = OpenRegularFileOrThrow(path, O_RDWR | O_CREAT, kLocOpen);
  limit_ = SystemFileLimit(path.filename().string());
}

RecordFile::RecordFile(const fs::path& path, size_t recordLength, ReadOnly) : path_(path), recordLength_(recordLength) {
  std::string refusal;
  fd_ = OpenRegularFile(path, O_RDONLY, &refusal);
  if (fd_ < 0 && errno != ENOENT) throw RunError(FileErrorNumber(errno), kLocOpen, refusal);
  limit_ = SystemFileLimit(path.filename().string());
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t RecordFile::RecordCount() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  // Records beyond the file's largest valid size (a sparse file made huge) are none of the system's.
  const int64_t size = limit_ ? std::min<int64_t>(st.st_size, *limit_) : static_cast<int64_t>(st.st_size);
  return size / static_cast<int64_t>(recordLength_);
}

void RecordFile::ReadBytes(int64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (fd_ >= 0 && done < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo(kLocRead, "cannot read " + path_.string());
    }
    if (n == 0) break;  // past the end
    done += static_cast<size_t>(n);
  }
  // Bytes past the end (or of a missing file opened for reading) read as zeros.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0);
}

void RecordFile::WriteBytes(int64_t offset, std::span<const uint8_t> data) {
  if (!WriteAllBytes(fd_, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), offset)) {
    ThrowIo(kLocWrite, "cannot write " + path_.string());
  }
}

void RecordFile::Read(int64_t record, std::span<uint8_t> out) {
  if (record < 1) throw RunError(ErrorNumber::kBadRecordNumber, kLocRead, "bad record number");
  std::fill(out.begin(), out.end(), 0);
  // Record 3 of length 128 starts at byte 256. At most one record is read, even into a larger
  // buffer, whose rest stays zero.
  ReadBytes((record - 1) * static_cast<int64_t>(recordLength_), out.first(std::min(out.size(), recordLength_)));
}

void RecordFile::Write(int64_t record, std::span<const uint8_t> data) {
  if (record < 1) throw RunError(ErrorNumber::kBadRecordNumber, kLocWrite, "bad record number");
  if (data.size() == recordLength_) {
    WriteBytes((record - 1) * static_cast<int64_t>(recordLength_), data);
    return;
  }
  // Shorter data is padded with zeros and longer data cut, so exactly one record is written and no
  // old bytes remain in it.
  std::vector<uint8_t> buf(recordLength_, 0);
  std::copy_n(data.begin(), std::min(data.size(), recordLength_), buf.begin());
  WriteBytes((record - 1) * static_cast<int64_t>(recordLength_), buf);
}

// Reads consecutive records in one transfer; the buffer must hold a whole number of records.
void RecordFile::ReadRun(int64_t first, std::span<uint8_t> out) {
  if (first < 1 || out.size() % recordLength_ != 0) {
    throw RunError(ErrorNumber::kBadRecordNumber, kLocRead, "bad record number");
  }
  ReadBytes((first - 1) * static_cast<int64_t>(recordLength_), out);
}

void RecordFile::WriteRun(int64_t first, std::span<const uint8_t> data) {
  if (first < 1 || data.size() % recordLength_ != 0) {
    throw RunError(ErrorNumber::kBadRecordNumber, kLocWrite, "bad record number");
  }
  WriteBytes((first - 1) * static_cast<int64_t>(recordLength_), data);
}

int16_t RecordFile::ReadInt16(int64_t record) {
  uint8_t b[2];
  // Uses the first two bytes of the record, whatever its length.
  Read(record, b);
  return GetInt16(b);
}

void RecordFile::WriteInt16(int64_t record, int16_t value) {
  uint8_t b[2];
  PutInt16(b, value);
  // Goes through Write, so the rest of a longer record is set to zero.
  Write(record, b);
}

float GetFloat(const uint8_t* p) {
  // Builds the value lowest byte first, so files read alike on any host byte order: 00 00 80 3F is
  // 1.0.
  uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return std::bit_cast<float>(u);
}

void PutFloat(uint8_t* p, float v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

}  // namespace tlx::platform
