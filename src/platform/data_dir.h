// The data directory: case-insensitive file names and fixed-record random-access files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tlx::platform {

class DataDir {
 public:
  explicit DataDir(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // The path of a system file name. The system spells names as "\T\DB.T"; a leading "\T\" (any case)
  // names the data directory itself, trailing blanks are dropped, and an existing file whose name
  // differs only in case is found. A name that does not exist yet gets the spelling given.
  // Names with other directory parts, or that would leave the directory, are refused (RunError).
  std::filesystem::path Resolve(std::string_view systemName) const;
  bool Exists(std::string_view systemName) const;
  void Remove(std::string_view systemName) const;

  // Whole-file helpers.
  // Nothing when the file does not exist; a file that exists but cannot be read (permission denied,
  // a directory) is a RunError that says why.
  std::optional<std::string> ReadAll(std::string_view systemName) const;
  // Writes a temporary file beside the target and renames it over the target. An existing target keeps
  // its mode bits; one that is read-only is not replaced (RunError 70, permission denied); one that
  // already holds exactly these bytes (and could be replaced) is left as it stands.
  void WriteAllAtomic(std::string_view systemName, std::string_view bytes) const;

  // Changes of several files made as one (a share moved to a coarser unit touches its prices, its
  // signals and UNITS.T; an import touches many files): first a journal of every change is written
  // whole beside the files (COMMIT.JNL, through a temporary file and a rename), then the changes are
  // made and synced, then the journal is removed. A run cut short once the journal stands (a kill, a
  // full disk, a power cut) is finished by FinishInterruptedCommit, which tlx and tlx_csv call as they
  // start, so the files are always all as before or all as after. Changes within a file are written
  // in place (the file stays the file that open record files hold); whole-file changes go through a
  // temporary file and a rename.
  struct FileChange {
    std::string systemName;
    int64_t offset = -1;  // where `bytes` go in the file (which grows as needed); kWholeFile: the file is `bytes`
    std::string bytes;
  };
  static constexpr int64_t kWholeFile = -1;
  void CommitTogether(const std::vector<FileChange>& changes) const;
  // Makes the changes of a journal that a commit left behind, then removes it; false when there is
  // none. A journal that cannot be read as one is a RunError that names it.
  bool FinishInterruptedCommit() const;
  // Removes the temporary files of whole-file rewrites ("NAME.tmp.PID.N") whose writer is no longer
  // running (a run killed between writing one and renaming it); the number removed.
  int SweepTemporaryFiles() const;
  // Imports stage their changes in a folder of the directory named kStagingPrefix and the writer's
  // process number; removes those whose writer is no longer running (the number removed).
  static constexpr std::string_view kStagingPrefix = "tlx_csv.stage.";
  int SweepStagingFolders() const;
  // This process's staging folder made afresh (empty), and removed (with what it holds).
  std::filesystem::path MakeStagingFolder() const;
  static void RemoveStagingFolder(const std::filesystem::path& folder);
  // What the program at work on the directory does before it reads anything: a commit cut short
  // finished, the temporary files and staging folders of killed runs removed.
  void RecoverFromInterruptedRuns() const {
    FinishInterruptedCommit();
    SweepTemporaryFiles();
    SweepStagingFolders();
  }

  // The files of the directory whose names end in `extension` (case-insensitive, e.g. ".T").
  std::vector<std::filesystem::path> FilesWithExtension(std::string_view extension) const;
  // The entries with such names that are not regular files (directories, devices, broken links).
  std::vector<std::filesystem::path> NonFilesWithExtension(std::string_view extension) const;

 private:
  // The file name a system name stands for (the checks and spellings of Resolve).
  static std::string FileName(std::string_view systemName);
  std::filesystem::path root_;
};

// The one program at work on a data directory: tlx for its whole run, tlx_csv while it imports (each
// would otherwise file over what the other filed). A lock of the kernel's on the file tlx.lock in the
// directory, let go when the object goes or the process ends however it ends. Where the file cannot
// be made (a read-only directory) there is nothing to guard and the lock counts as taken.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::filesystem::path& root);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  // False when another process holds the lock.
  bool Taken() const { return taken_; }

 private:
  int fd_ = -1;
  bool taken_ = true;
};

// Writes all of `bytes` to `fd`, at byte `offset` of the file or, with offset -1, where the file
// stands, through short writes and interrupted ones; false with errno set when a write fails (a write
// that takes nothing counts as a full disk).
bool WriteAllBytes(int fd, std::string_view bytes, int64_t offset = -1);

// The bytes of a file; nothing when it does not exist, a RunError that says why when it cannot be
// read (permission denied, a directory).
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// How WriteFileAtomic reports a failing step: the locations of creating the temporary file and of
// writing, syncing and renaming it, and the error number of a failure with errno `err`.
struct AtomicWriteErrors {
  int createLocation = 0;
  int writeLocation = 0;
  int (*numberOf)(int err) = nullptr;
};

// The one atomic write of the program: `bytes` go to a temporary file beside `target` (its name,
// ".tmp." and the process's own number), which is synced and renamed over the target, so the target is either the old file or the
// new one. With `keepMode` an existing target keeps its mode bits, a read-only one is not replaced
// (RunError 70, permission denied), and one that already holds the bytes is left as it stands. A failure removes the temporary file and is a RunError.
void WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes, bool keepMode,
                     const AtomicWriteErrors& errors);

// The error number of a failing file operation: 61 disk full, 76 path not found, 70 permission
// denied, 57 device I/O error for anything else.
int FileErrorNumber(int err);

// Finds `name` in `dir` without regard to case; returns the existing entry or dir / name.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& dir, const std::string& name);

// A random-access file of fixed-length records, counted from 1. Reading past the end gives zeros;
// writing past the end extends the file. Every write goes to the file at once. Closed on destruction.
class RecordFile {
 public:
  RecordFile(const std::filesystem::path& path, size_t recordLength);
  // Opened for reading only: a missing file is not created and reads as zeros throughout, and a
  // write is a run-time failure. Reads (Read, ReadRun, ReadInt16) of one file may run on several
  // threads at once.
  struct ReadOnly {};
  RecordFile(const std::filesystem::path& path, size_t recordLength, ReadOnly);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  size_t RecordLength() const { return recordLength_; }
  // Number of whole records the file holds.
  int64_t RecordCount() const;

  // Reads record r (>= 1) into `out` (RecordLength bytes); bytes past the end read as zero.
  void Read(int64_t record, std::span<uint8_t> out);
  void Write(int64_t record, std::span<const uint8_t> data);
  // A run of consecutive records from `first` in one step: `out` and `data` hold whole records
  // (a multiple of RecordLength bytes); reading past the end gives zeros.
  void ReadRun(int64_t first, std::span<uint8_t> out);
  void WriteRun(int64_t first, std::span<const uint8_t> data);

  // Convenience for files of 2-byte records: one signed 16-bit little-endian value per record.
  int16_t ReadInt16(int64_t record);
  void WriteInt16(int64_t record, int16_t value);

  const std::filesystem::path& Path() const { return path_; }

 private:
  void ReadBytes(int64_t offset, std::span<uint8_t> out);
  void WriteBytes(int64_t offset, std::span<const uint8_t> data);

  std::filesystem::path path_;
  size_t recordLength_;
  int fd_ = -1;
};

// Little-endian field access inside a record buffer.
inline int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline void PutInt16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}
float GetFloat(const uint8_t* p);
void PutFloat(uint8_t* p, float v);

}  // namespace tlx::platform
