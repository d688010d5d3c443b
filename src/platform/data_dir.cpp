#include "platform/data_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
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
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/errors.h"

namespace fs = std::filesystem;

namespace tlx::platform {
namespace {

// Location numbers of the file steps, reported after "Error line = ".
constexpr int kLocOpen = 9001;
constexpr int kLocRead = 9002;
constexpr int kLocWrite = 9003;
constexpr int kLocName = 9004;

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
// beside their own spelling. A folder's names are kept only while the kernel reports (inotify) that
// none was added, removed or renamed since they were read, and are then the answer without asking
// the file system; where it cannot report, a name is looked for as spelt first and the folder is
// read each time it is not found so.
class FolderNames {
 public:
  // True when the names of `dir` are kept under watch (so Find answers without reading the folder).
  bool Watches(const fs::path& dir) {
    std::lock_guard lock(mutex_);
    return std::any_of(folders_.begin(), folders_.end(),
                       [&](const Folder& f) { return f.path == dir.native() && f.watch >= 0; });
  }

  // The spelling of the entry of `dir` named `name`: that of an entry spelt so, else that of the
  // first entry spelt like it without regard to case; nothing when there is none.
  std::optional<std::string> Find(const fs::path& dir, const std::string& name) {
    const std::string want = Lower(name);
    std::lock_guard lock(mutex_);
    TakeEvents();
    auto it = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == dir.native(); });
    if (it == folders_.end() || it->stale) {
      if (it == folders_.end()) {
        if (folders_.size() >= kMaxFolders) Forget();
        folders_.push_back({dir.native(), -1, true, {}});
        it = folders_.end() - 1;
        if (inotify_ >= 0) {
          it->watch = ::inotify_add_watch(inotify_, dir.c_str(),
                                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                              IN_MOVE_SELF | IN_ONLYDIR);
        }
      }
      it->names.clear();
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string own = entry.path().filename().string();
        it->names.emplace_back(Lower(own), std::move(own));
      }
      it->stale = it->watch < 0;
    }
    const std::string* like = nullptr;
    for (const auto& [lower, own] : it->names) {
      if (own == name) return own;
      if (like == nullptr && lower == want) like = &own;
    }
    if (like != nullptr) return *like;
    return std::nullopt;
  }

  static FolderNames& Process() {
    static FolderNames names;
    return names;
  }

 private:
  struct Folder {
    std::string path;
    int watch;
    bool stale;
    std::vector<std::pair<std::string, std::string>> names;
  };
  static constexpr size_t kMaxFolders = 16;

  FolderNames() : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~FolderNames() {
    if (inotify_ >= 0) ::close(inotify_);
  }

  // Marks stale the folders that changed (all of them when events were lost).
  void TakeEvents() {
    if (inotify_ < 0) return;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = ::read(inotify_, buf, sizeof buf);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        for (Folder& f : folders_) {
          if (f.watch != e->wd && (e->mask & IN_Q_OVERFLOW) == 0) continue;
          f.stale = true;
          // A folder removed or moved away is no longer watched: it is read each time.
          if ((e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0 && f.watch == e->wd) f.watch = -1;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

  void Forget() {
    for (const Folder& f : folders_) {
      if (f.watch >= 0) ::inotify_rm_watch(inotify_, f.watch);
    }
    folders_.clear();
  }

  std::mutex mutex_;
  int inotify_;
  std::vector<Folder> folders_;
};

// ResolveCaseInsensitive; `missing` (when given) is set when the folder's names kept under watch
// show that no entry is named so.
fs::path Lookup(const fs::path& dir, const std::string& name, bool* missing) {
  // dir / name, put together as text (the path's parts are split once, not at every step).
  std::string joined = dir.native();
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  FolderNames& names = FolderNames::Process();
  const bool watched = names.Watches(dir);
  if (!watched) {
    struct stat st{};
    if (::stat(joined.c_str(), &st) == 0) return fs::path(std::move(joined));
  }
  const std::optional<std::string> own = names.Find(dir, name);
  if (missing != nullptr) *missing = watched && !own;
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
  std::error_code ec;
  return fs::exists(Resolve(systemName), ec);
}

void DataDir::Remove(std::string_view systemName) const {
  std::error_code ec;
  fs::remove(Resolve(systemName), ec);
}

std::optional<std::string> DataDir::ReadAll(std::string_view systemName) const {
  bool missing = false;
  const fs::path file = Lookup(root_, FileName(systemName), &missing);
  if (missing) return std::nullopt;
  return ReadFileBytes(file);
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowIo(kLocOpen, "cannot read " + path.string());
  }
  std::string bytes;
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

void WriteFileAtomic(const fs::path& target, std::string_view bytes, bool keepMode, const AtomicWriteErrors& errors) {
  auto fail = [&](int location, const std::string& what) {
    throw RunError(errors.numberOf(errno), location, what + ": " + std::strerror(errno));
  };
  // An existing file keeps its mode bits, and one that is read-only (no write permission for anybody,
  // or none for this user) is not replaced.
  std::optional<mode_t> mode;
  struct stat st {};
  if (keepMode && ::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      errno = EACCES;
      fail(errors.createLocation, target.filename().string() + " is read-only and was not replaced");
    }
    if (::access(target.c_str(), W_OK) != 0) fail(errors.createLocation, "cannot replace " + target.string());
    // A file that already holds these bytes, in a directory where it could be replaced, is left as
    // it stands: the outcome is the same without the cost of a synced rewrite.
    if (static_cast<uintmax_t>(st.st_size) == bytes.size() && S_ISREG(st.st_mode) && ::access(target.c_str(), R_OK) == 0 &&
        ::access(target.parent_path().c_str(), W_OK) == 0 && ReadFileBytes(target) == bytes) {
      return;
    }
  }
  // A temporary name of this process's own (another copy of the program at work on the same
  // directory writes its own), so that what is renamed into place is one writer's whole file.
  static std::atomic<unsigned> serial{0};
  fs::path tmp;
  int fd = -1;
  do {
    tmp = target;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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

namespace {

constexpr const char* kJournalName = "COMMIT.JNL";
constexpr std::string_view kJournalHead = "tlx commit journal 1\n";

// The journal: its head line, then per change "name\noffset\nsize\n" and the bytes.
std::string JournalText(const std::vector<std::pair<std::string, DataDir::FileChange>>& changes) {
  std::string text(kJournalHead);
  for (const auto& [file, c] : changes) {
    text += file + "\n" + std::to_string(c.offset) + "\n" + std::to_string(c.bytes.size()) + "\n";
    text += c.bytes;
  }
  return text;
}

// The changes of a journal's text (file names within the directory); nothing when it is not one.
std::optional<std::vector<std::pair<std::string, DataDir::FileChange>>> ParseJournal(std::string_view text) {
  if (text.substr(0, kJournalHead.size()) != kJournalHead) return std::nullopt;
  std::vector<std::pair<std::string, DataDir::FileChange>> changes;
  size_t at = kJournalHead.size();
  auto line = [&]() -> std::optional<std::string> {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string l(text.substr(at, end - at));
    at = end + 1;
    return l;
  };
  auto number = [](const std::string& l, int64_t low) -> std::optional<int64_t> {
    int64_t v = 0;
    const auto [end, error] = std::from_chars(l.data(), l.data() + l.size(), v);
    if (l.empty() || error != std::errc() || end != l.data() + l.size() || v < low) return std::nullopt;
    return v;
  };
  while (at < text.size()) {
    auto name = line(), offset = line(), size = line();
    if (!name || !offset || !size) return std::nullopt;
    if (name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos ||
        name->find('\0') != std::string::npos) {
      return std::nullopt;
    }
    auto o = number(*offset, DataDir::kWholeFile), n = number(*size, 0);
    if (!o || !n || static_cast<uint64_t>(*n) > text.size() - at) return std::nullopt;
    DataDir::FileChange c;
    c.offset = *o;
    c.bytes = std::string(text.substr(at, static_cast<size_t>(*n)));
    at += static_cast<size_t>(*n);
    changes.emplace_back(*name, std::move(c));
  }
  return changes;
}

// Makes one change: in place (synced), or the whole file through a temporary file and a rename.
void ApplyChange(const fs::path& file, const DataDir::FileChange& c) {
  if (c.offset == DataDir::kWholeFile) {
    WriteFileAtomic(file, c.bytes, true, AtomicWriteErrors{kLocOpen, kLocWrite, FileErrorNumber});
    return;
  }
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) ThrowIo(kLocOpen, "cannot open " + file.string());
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
  std::vector<std::pair<std::string, FileChange>> named;
  for (const FileChange& c : changes) named.emplace_back(Resolve(c.systemName).filename().string(), c);
  if (named.empty()) return;
  const fs::path journal = root_ / kJournalName;
  if (named.size() > 1) {
    WriteFileAtomic(journal, JournalText(named), false, AtomicWriteErrors{kLocOpen, kLocWrite, FileErrorNumber});
  }
  for (const auto& [file, c] : named) ApplyChange(root_ / file, c);
  if (named.size() > 1) ::unlink(journal.c_str());
}

bool DataDir::FinishInterruptedCommit() const {
  const fs::path journal = root_ / kJournalName;
  const std::optional<std::string> text = ReadFileBytes(journal);
  if (!text) return false;
  const auto changes = ParseJournal(*text);
  if (!changes) {
    throw RunError(ErrorNumber::kDeviceIoError, kLocRead,
                   journal.string() + " is not a journal of tlx's; it stops the program until it is removed");
  }
  for (const auto& [file, c] : *changes) ApplyChange(root_ / file, c);
  ::unlink(journal.c_str());
  return true;
}

DirectoryLock::DirectoryLock(const fs::path& root) {
  fd_ = ::open((root / "tlx.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  taken_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

int DataDir::SweepTemporaryFiles() const {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string name = entry.path().filename().string();
    const size_t at = name.rfind(".tmp.");
    if (at == std::string::npos || at == 0) continue;
    // "PID.N" after ".tmp.": two whole numbers and nothing else.
    const char* p = name.data() + at + 5;
    const char* const last = name.data() + name.size();
    pid_t writer = 0;
    unsigned serial = 0;
    const auto pid = std::from_chars(p, last, writer);
    if (pid.ec != std::errc() || pid.ptr == last || *pid.ptr != '.') continue;
    const auto n = std::from_chars(pid.ptr + 1, last, serial);
    if (n.ec != std::errc() || n.ptr != last || !entry.is_regular_file(ec)) continue;
    if (writer <= 0 || (::kill(writer, 0) != 0 && errno == ESRCH)) {
      if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
  }
  return removed;
}

int DataDir::SweepStagingFolders() const {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, kStagingPrefix.size(), kStagingPrefix) != 0) continue;
    pid_t writer = 0;
    const char* const last = name.data() + name.size();
    const auto pid = std::from_chars(name.data() + kStagingPrefix.size(), last, writer);
    // A real folder only (a symlink of that name is not followed), named after a writer that is gone.
    if (pid.ec != std::errc() || pid.ptr != last || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    if (writer <= 0 || (::kill(writer, 0) != 0 && errno == ESRCH)) {
      // remove_all removes links inside as links, never what they point at.
      if (fs::remove_all(entry.path(), ec) > 0 && !ec) ++removed;
    }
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

void DataDir::WriteAllAtomic(std::string_view systemName, std::string_view bytes) const {
  WriteFileAtomic(Resolve(systemName), bytes, true, AtomicWriteErrors{kLocOpen, kLocWrite, FileErrorNumber});
}

namespace {
std::vector<fs::path> EntriesWithExtension(const fs::path& root, std::string_view extension, bool regular) {
  std::vector<fs::path> out;
  std::string ext = Lower(std::string(extension));
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    std::error_code kind;
    if (entry.is_regular_file(kind) != regular) continue;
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
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd_ < 0) ThrowIo(kLocOpen, "cannot open " + path.string());
}

RecordFile::RecordFile(const fs::path& path, size_t recordLength, ReadOnly) : path_(path), recordLength_(recordLength) {
  fd_ = ::open(path.c_str(), O_RDONLY);
  if (fd_ < 0 && errno != ENOENT) ThrowIo(kLocOpen, "cannot open " + path.string());
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t RecordFile::RecordCount() const {
  off_t end = ::lseek(fd_, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<int64_t>(end) / static_cast<int64_t>(recordLength_);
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
  ReadBytes((record - 1) * static_cast<int64_t>(recordLength_), out.first(std::min(out.size(), recordLength_)));
}

void RecordFile::Write(int64_t record, std::span<const uint8_t> data) {
  if (record < 1) throw RunError(ErrorNumber::kBadRecordNumber, kLocWrite, "bad record number");
  if (data.size() == recordLength_) {
    WriteBytes((record - 1) * static_cast<int64_t>(recordLength_), data);
    return;
  }
  std::vector<uint8_t> buf(recordLength_, 0);
  std::copy_n(data.begin(), std::min(data.size(), recordLength_), buf.begin());
  WriteBytes((record - 1) * static_cast<int64_t>(recordLength_), buf);
}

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
  Read(record, b);
  return GetInt16(b);
}

void RecordFile::WriteInt16(int64_t record, int16_t value) {
  uint8_t b[2];
  PutInt16(b, value);
  Write(record, b);
}

float GetFloat(const uint8_t* p) {
  uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return std::bit_cast<float>(u);
}

void PutFloat(uint8_t* p, float v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

}  // namespace tlx::platform
