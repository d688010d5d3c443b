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

#include <filesystem>
#include <string_view>

namespace tlx::platform {
class DataDir;
class Environment;
}

namespace tlx::shell {
struct Tlx;
}

namespace tlx::database {

// The directory TBAK beside the data directory (it need not exist).
std::filesystem::path BackupDirectory(const platform::DataDir& dir);

// The directory that the drive answer's first character names. An answer that does not begin with
// a letter names no drive: the run-time failure "path not found" (RunError 76). The directory need
// not exist.
std::filesystem::path DataDiskDirectory(const platform::DataDir& dir, const platform::Environment& env,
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

// The backup: every regular file of the data directory whose name ends in .T (any case) is copied
// into the backup directory, created when missing. A copy replaces the earlier copy of the same
// name (matched without regard to case); each copy is written to a temporary file and renamed over
// the old one, so a half-made copy never stands in its place. Other files (the printer spool, the
// program) are not copied. A failure to create the directory or to read or write a file is a
// run-time failure.
void BackUpData(shell::Tlx& t);

}  // namespace tlx::database
