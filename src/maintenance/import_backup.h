// Moving data between the system and other places: the additional data import, which appends the
// shares of a data disk (a directory holding param.T, nam.T and DB.T of another system with the same
// periods) as new shares (main menu F9), and the backup of every .T file of the data directory into
// the backup directory TBAK (main menu F8).
//
// Where the directories are:
// - The backup directory is TBAK beside the data directory (for a data directory /home/me/T it is
//   /home/me/TBAK; an existing directory whose name differs only in case is used). The backup
//   creates it when it is missing.
// - A data-disk drive letter X (the first character of the answer, either case) names the directory
//   given by the environment variable TLX_DRIVE_X (for example TLX_DRIVE_A=/media/floppy) when it is
//   set and not empty, otherwise the directory X beside the data directory (/home/me/A for drive A).
#pragma once

#include <string_view>

#include "platform/path.h"

namespace tlx::platform {
class DataDir;
class Environment;
}

namespace tlx::shell {
struct Tlx;
}

namespace tlx::database {

// The directory TBAK beside the data directory (it need not exist).
platform::Path BackupDirectory(const platform::DataDir& dir);

// The directory that the drive answer's first character names. An answer that does not begin with
// a letter names no drive: the run-time failure "path not found" (RunError 76). The directory need
// not exist.
platform::Path DataDiskDirectory(const platform::DataDir& dir, const platform::Environment& env,
                                 std::string_view driveAnswer);

// The additional data import. Disk share t + 1 becomes share F + t (F = slot 1 before the import),
// its catalogue record copied unchanged and its prices of periods 1..slot 2 copied record by record.
//
// Choices of this routine:
// - The drive directory and its three files are looked for before anything is changed: a missing
//   directory ("path not found", RunError 76) or file ("file not found", RunError 53, naming the
//   file and the directory) is a run-time failure, and so is a param.T without a first line ("input
//   past end", RunError 62). The error handler reports them as fatal errors.
// - The disk's number of shares is taken as a whole number (rounded, halves to even).
// - An import that would take the system beyond 128 shares, or a disk whose param.T shows fewer
//   than one share, is refused with a message before anything is changed; the routine waits for a
//   key and returns.
// - Records that the disk's DB.T does not hold (a disk with fewer periods than the system) are
//   copied as 0, no price; a catalogue record beyond the end of the disk's nam.T is copied as zeros
//   (it reads as a blank name).
// - The disk's files are read and never written or created.
void ImportAdditionalData(shell::Tlx& t);

// The marker file of a backup directory: the data directory the backup was made from, one line
// (its absolute path).
inline constexpr const char* kBackupOriginFile = "ORIGIN.TXT";

// The backup: every regular file of the data directory whose name ends in .T (any case) is copied
// into a new backup directory made beside the old one (TBAK.new-PID), which is then swapped in whole
// (the old one renamed TBAK.old-PID, the new one TBAK, the old one removed), so a run cut short at
// any step leaves one whole backup. Each copy keeps its file's mode bits and is read back and
// checked (size and bytes). An entry that is not a regular file (a directory, a FIFO, a symlink,
// never followed) is not copied and is named on the screen; a file larger than any data file
// (16 MB) stops the backup with a message, the old backup kept. The other files of an earlier
// backup of the same directory are kept (as copying over them keeps them), except a unit file that
// the data directory no longer has. The new backup is marked with the data directory it was made
// from (kBackupOriginFile); backing up another directory over a marked backup asks first (Y/N),
// naming both, and N leaves it as it is. A backup without a marker is taken as this directory's. A
// failure to create the directory or to read or write a file is a run-time failure (the old backup
// stays).
void BackUpData(shell::Tlx& t);

// Puts right what a backup cut short left beside the backup directory (see BackUpData): called at
// start-up and before each backup.
void RecoverBackup(const platform::DataDir& dir);

}  // namespace tlx::database
