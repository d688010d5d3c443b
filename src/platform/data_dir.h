// The data directory: case-insensitive file names and fixed-record random-access files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"

namespace tlx::platform {

struct JournalChange;

class DataDir {
 public:
  explicit DataDir(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }
  // The folder `name` beside the directory (TBAK beside /home/me/T is /home/me/TBAK), absolute; an
  // existing entry whose name differs only in case is found. It need not exist.
  Path Beside(const std::string& name) const;

  // The path of a system file name. The system spells names as "\T\DB.T"; a leading "\T\" (any case)
  // names the data directory itself, trailing blanks are dropped, and an existing file whose name
  // differs only in case is found. A name that does not exist yet gets the spelling given.
  // Names with other directory parts, or that would leave the directory, are refused (RunError).
  std::filesystem::path Resolve(std::string_view systemName) const;
  bool Exists(std::string_view systemName) const;
  void Remove(std::string_view systemName) const;

  // Whole-file helpers.
  // Nothing when the file does not exist; a file that exists but cannot be read (permission denied,
  // a directory, a symbolic link, a FIFO or device, larger than the file's largest valid size) is a
  // RunError that names it and says why.
  std::optional<std::string> ReadAll(std::string_view systemName) const;
  // Writes a temporary file beside the target and renames it over the target. An existing target keeps
  // its mode bits; one that is read-only is not replaced (RunError 70, permission denied); one that
  // already holds exactly these bytes (and could be replaced) is left as it stands.
  // `written` as for WriteFileAtomic.
  void WriteAllAtomic(std::string_view systemName, std::string_view bytes,
                      const std::function<void()>& written = nullptr) const;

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
  // Only the system's own data files (SystemFileLimit) are changed so, within their largest valid
  // sizes; anything else is a RunError before anything is written.
  void CommitTogether(const std::vector<FileChange>& changes) const;
  // Makes the changes of a journal that a commit left behind, then removes it; false when there is
  // none. A journal that is not one of tlx's whole (see ReadCommitJournal), or whose changes would
  // reach a symbolic link or a file that is not a regular one, is a RunError that names it and says
  // why: nothing of it is made and it is kept for the person to look at.
  bool FinishInterruptedCommit() const;
  // True while a journal waits to be finished (a program that only reads leaves it so and says so).
  bool CommitWaits() const;
  // What a program that only reads says while one waits: which journal, and how to finish it.
  std::string CommitWaitingNotice() const;
  // Why a waiting journal's text is not one to finish (not of this version, damaged, a name or range
  // that is not the directory's own, a target that is no regular file), or "" with its changes and
  // their files.
  std::string JournalRefusal(const std::string& text, std::vector<JournalChange>& changes,
                             std::vector<std::filesystem::path>& targets) const;
  // Removes the temporary files of whole-file rewrites ("NAME.tmp.PID.N") whose writer is no longer
  // running (a run killed between writing one and renaming it); the number removed.
  int SweepTemporaryFiles() const { return SweepTemporaryFilesIn(root_); }
  static int SweepTemporaryFilesIn(const std::filesystem::path& folder);
  // The same in `folder` when it is a folder of its own (not a symbolic link to one); 0 otherwise.
  static int SweepOwnFolder(const std::filesystem::path& folder);
  // Removes what a killed print left in the prints folder: temporary files of writers gone and text
  // copies left empty (the program at work on the directory holds its lock, so no one else prints).
  int SweepPrintLeftovers() const;
  // Imports stage their changes in a folder of the directory named kStagingPrefix and the writer's
  // process number; removes those whose writer is no longer running (the number removed).
  static constexpr std::string_view kStagingPrefix = "tlx_csv.stage.";
  int SweepStagingFolders() const;
  // This process's staging folder made afresh (empty), and removed (with what it holds).
  std::filesystem::path MakeStagingFolder() const;
  static void RemoveStagingFolder(const std::filesystem::path& folder);
  // What the program at work on the directory does before it reads anything: a commit cut short
  // finished, the temporary files and staging folders of killed runs removed (in the directory, its
  // prints folder and the backup folder TBAK beside it, when spelt so).
  void RecoverFromInterruptedRuns() const;

  // The files of the directory whose names end in `extension` (case-insensitive, e.g. ".T").
  std::vector<std::filesystem::path> FilesWithExtension(std::string_view extension) const;
  // The entries with such names that are not regular files (directories, devices, broken links).
  std::vector<std::filesystem::path> NonFilesWithExtension(std::string_view extension) const;

 private:
  // The file name a system name stands for (the checks and spellings of Resolve).
  static std::string FileName(std::string_view systemName);
  // The folder the directory stands in, absolute.
  std::filesystem::path ParentFolder() const;
  std::filesystem::path root_;
};

// The largest valid size in bytes of a data file of the system (any case: "DB.T", "sig3.t",
// "PARAM.T"), from its record layout at 128 shares, 99 sectors and 520 periods; nothing for a
// name that is not one of the system's own files.
std::optional<int64_t> SystemFileLimit(std::string_view fileName);
// The bound of a whole-file read of a file that is not one of the system's own (an imported file).
inline constexpr int64_t kLargestOtherFile = int64_t{64} << 20;
// The bound of the commit journal (every data file whole, but for the portfolios' holdings).
inline constexpr int64_t kLargestJournal = int64_t{64} << 20;

// The changes of a commit journal's text, each with the file name it names; nothing, with `why` set,
// when the text is not a whole journal of tlx's: its head, changes of the system's own files only
// (SystemFileLimit) within their largest valid sizes, and its closing check (the CRC-32 of all
// that comes before it, written last) all as written.
struct JournalChange {
  std::string fileName;
  int64_t offset = -1;  // DataDir::kWholeFile: the file is `bytes`
  std::string bytes;
};
std::optional<std::vector<JournalChange>> ReadCommitJournal(std::string_view text, std::string* why);
// The journal's text for the changes (as ReadCommitJournal reads it).
std::string CommitJournalText(const std::vector<JournalChange>& changes);

// The one program at work on a data directory: tlx for its whole run, tlx_csv while it imports (each
// would otherwise file over what the other filed). A lock of the kernel's on the file tlx.lock in the
// directory, let go when the object goes or the process ends however it ends. Where the file cannot
// be made (a read-only directory, no directory) there is nothing to guard and the lock counts as
// taken. A tlx.lock that is not a regular file (a directory, a symbolic link, a FIFO), or a lock the
// file system refuses for any reason but another holder, is not taken, and Problem says why.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::filesystem::path& root);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  // False when another process holds the lock, or when it could not be taken (Problem).
  bool Taken() const { return taken_; }
  // Why the lock was not taken when no other process holds it; empty otherwise.
  const std::string& Problem() const { return problem_; }

 private:
  int fd_ = -1;
  bool taken_ = true;
  std::string problem_;
};

// Opens `path` (flags as for open(2)) only as a regular file and never through a symbolic link (its
// last part) nor blocking on a FIFO; the descriptor, or -1 with errno set and `refusal` saying why
// ("PRINTER.PRN in /d is a symbolic link; tlx does not follow links in a data directory", "... is a
// FIFO, not a regular file").
int OpenRegularFile(const std::filesystem::path& path, int flags, std::string* refusal, mode_t mode = 0644);
// The same, a RunError (numbered from errno, at `location`) that names the file and says why.
int OpenRegularFileOrThrow(const std::filesystem::path& path, int flags, int location, mode_t mode = 0644);
// A folder inside a data directory (prints) used only when it is a folder of its own: a RunError that
// names it when it is a symbolic link or not a directory; made when missing.
void RequireOwnFolder(const std::filesystem::path& folder, int location);

// Writes all of `bytes` to `fd`, at byte `offset` of the file or, with offset -1, where the file
// stands, through short writes and interrupted ones; false with errno set when a write fails (a write
// that takes nothing counts as a full disk).
bool WriteAllBytes(int fd, std::string_view bytes, int64_t offset = -1);

// The bytes of a file; nothing when it does not exist, a RunError that names it and says why when it
// cannot be read (permission denied, a directory, a symbolic link, a FIFO or device) or is larger
// than `limit` bytes.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, int64_t limit = kLargestOtherFile);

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
// A target that is a symbolic link or not a regular file is not replaced (RunError that names it).
// `written`, when given, is called once `bytes` are no longer needed (written to the temporary
// file, or found on disk already), before the sync: the caller may then reuse their memory.
void WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes, bool keepMode,
                     const AtomicWriteErrors& errors, const std::function<void()>& written = nullptr);

// The error number of a failing file operation: 61 disk full, 76 path not found, 70 permission
// denied, 57 device I/O error for anything else.
int FileErrorNumber(int err);

// The name of a temporary file beside `target` of this process's own ("NAME.tmp.PID.N", as the
// start-up sweep knows them): a new one at each call.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// Finds `name` in `dir` without regard to case; returns the existing entry or dir / name.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& dir, const std::string& name);

// A random-access file of fixed-length records, counted from 1. Reading past the end gives zeros;
// writing past the end extends the file. Every write goes to the file at once. Closed on destruction.
// Only a regular file is opened, never through a symbolic link (a RunError that names it).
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
  // Whether the file is there (a file opened for reading only may be missing).
  bool Exists() const { return fd_ >= 0; }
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
  std::optional<int64_t> limit_;  // the largest valid size of a system file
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
