#include "maintenance/import_backup.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/directory_swap.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/locations.h"
#include "platform/number_format.h"
#include "platform/path.h"
#include "platform/rounding.h"
#include "core/params.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::database {

namespace {

// Location numbers of the steps, reported after "Error line = ".
constexpr int kLocDrive = platform::Location::kImportDrive;
constexpr int kLocDiskFile = platform::Location::kImportDiskFile;
constexpr int kLocDiskParam = platform::Location::kImportDiskParam;
constexpr int kLocBackupDir = platform::Location::kBackupFolder;
constexpr int kLocBackupRead = platform::Location::kBackupRead;
constexpr int kLocBackupWrite = platform::Location::kBackupWrite;

constexpr const char* kDiskParamFile = "param.T ";
constexpr const char* kDiskCatalogue = "nam.T";
constexpr const char* kDiskPrices = "DB.T";

// The data disk's three files, read whole before anything on the system is changed.
struct DataDisk {
  std::string param;
  std::string catalogue;
  std::string prices;
};

DataDisk ReadDataDisk(const platform::Path& diskDir, char drive) {
  std::string where = std::string("drive ") + drive + ": (" + diskDir.string() + ")";
  // The drive's folder is the person's own path (a link to a mounted disk is followed).
  const platform::PathState folder = platform::FollowedState(diskDir);
  if (folder.kind != platform::PathKind::kDirectory) {
    const std::error_code& ec = folder.error;
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
      throw platform::RunError(platform::ErrorNumber::kPermissionDenied, kLocDrive,
                               "cannot read the data disk in " + where + ": " + ec.message());
    }
    throw platform::RunError(platform::ErrorNumber::kPathNotFound, kLocDrive, "no data disk in " + where);
  }
  // A disk directory that cannot be listed is not reported as missing files.
  if (const std::error_code ec = platform::ListingError(diskDir)) {
    throw platform::RunError(platform::ErrorNumber::kPermissionDenied, kLocDrive,
                             "cannot read the data disk in " + where + ": " + ec.message());
  }
  platform::DataDir disk(diskDir);
  DataDisk d;
  const std::pair<const char*, std::string*> files[] = {
      {kDiskParamFile, &d.param}, {kDiskCatalogue, &d.catalogue}, {kDiskPrices, &d.prices}};
  for (const auto& [name, content] : files) {
    std::string shown(name);
    while (shown.back() == ' ') shown.pop_back();
    const platform::PathState file = platform::FollowedState(disk.Resolve(name));
    if (file.error && file.error != std::errc::no_such_file_or_directory) {
      throw platform::RunError(platform::ErrorNumber::kPermissionDenied, kLocDiskFile,
                               "cannot read " + shown + " on the data disk in " + where + ": " + file.error.message());
    }
    if (file.Exists() && file.kind != platform::PathKind::kRegular) {
      throw platform::RunError(platform::ErrorNumber::kDeviceIoError, kLocDiskFile,
                               shown + " on the data disk in " + where + " is not a regular file");
    }
    std::optional<std::string> bytes = disk.ReadAll(name);  // unreadable: a RunError that says why
    if (!bytes) {
      throw platform::RunError(platform::ErrorNumber::kFileNotFound, kLocDiskFile,
                               shown + " not found on the data disk in " + where);
    }
    *content = std::move(*bytes);
  }
  return d;
}

// A number of the disk's param.T (slot `slot`, from 1); 0 for a line that is missing or no number.
float DiskParam(const DataDisk& d, int slot) {
  size_t at = 0;
  for (int i = 1; i < slot; ++i) {
    at = d.param.find('\n', at);
    if (at == std::string::npos) return 0.0f;
    ++at;
  }
  std::string line = d.param.substr(at, d.param.find('\n', at) - at);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return platform::ReadLeadingNumber(line);
}

// The disk's files must hold what the import reads from them, in whole records: nam.T a record for
// each of the disk's shares and DB.T every period the disk's param.T shows (slot 2, at least one) of
// its last share. Returns the lines that say what is missing (none when the disk is complete).
std::vector<std::string> ShortDiskFiles(const DataDisk& d, int diskShares) {
  std::vector<std::string> lines;
  if (d.catalogue.size() % kShareRecordLength != 0) {
    lines.push_back("nam.T on the data disk holds " + std::to_string(d.catalogue.size()) +
                    " bytes; it ends inside a record of " + std::to_string(kShareRecordLength) + ".");
  }
  const size_t catalogueNeeded = static_cast<size_t>(diskShares) * kShareRecordLength;
  if (d.catalogue.size() < catalogueNeeded) {
    lines.push_back("nam.T on the data disk holds " + std::to_string(d.catalogue.size()) + " bytes; " +
                    std::to_string(diskShares) + " shares need " + std::to_string(catalogueNeeded) + ".");
  }
  if (d.prices.size() % 2 != 0) {
    lines.push_back("DB.T on the data disk holds " + std::to_string(d.prices.size()) +
                    " bytes; it ends inside a record of 2.");
  }
  const float periodsShown = DiskParam(d, 2);
  const int periods =
      periodsShown >= 1.0f ? static_cast<int>(std::min(periodsShown, static_cast<float>(kPeriodsPerBlock))) : 1;
  const size_t pricesNeeded = static_cast<size_t>(BlockRecordNo(diskShares, periods)) * 2;
  if (d.prices.size() < pricesNeeded) {
    lines.push_back("DB.T on the data disk holds " + std::to_string(d.prices.size()) + " bytes; " +
                    std::to_string(diskShares) + " shares need at least " + std::to_string(pricesNeeded) + ".");
  }
  return lines;
}

// Waits, while the drive's directory is missing, for the person to put the disk in (a device not
// ready, as a printer that is off): says so and tries again after each key. Esc goes back to the
// main menu.
void WaitForDataDisk(shell::Tlx& t, const platform::Path& diskDir, char drive) {
  while (platform::FollowedState(diskDir).kind == platform::PathKind::kMissing) {
    t.Out().Line(std::string("No data disk in drive ") + drive + ": (" + diskDir.string() + ")");
    t.Out().Line("Press any key to continue.");
    t.Keys().WaitAny();
  }
}

// The first number of the disk's param.T.
float DiskShareCount(const DataDisk& d, const platform::Path& diskDir) {
  if (d.param.empty()) {
    throw platform::RunError(platform::ErrorNumber::kInputPastEnd, kLocDiskParam,
                             "param.T on the data disk (" + diskDir.string() + ") is empty");
  }
  std::string first = d.param.substr(0, d.param.find('\n'));
  if (!first.empty() && first.back() == '\r') first.pop_back();
  return platform::ReadLeadingNumber(first);
}

// Record r (from 1) of a file held in memory; bytes past its end read as zeros.
template <size_t N>
std::array<uint8_t, N> RecordOf(const std::string& bytes, int64_t record) {
  std::array<uint8_t, N> out{};
  size_t offset = static_cast<size_t>(record - 1) * N;
  for (size_t i = 0; i < N && offset + i < bytes.size(); ++i) out[i] = static_cast<uint8_t>(bytes[offset + i]);
  return out;
}

void WaitForKeyLine(shell::Tlx& t) {
  t.Out().Line("Press any Key to continue");
  t.Keys().WaitAny();
}

// No data file of the system comes near this; a larger .T file is not taken for one.
constexpr uintmax_t kLargestBackedUpFile = 16u << 20;

std::string LowerName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The data directory as the backup's marker names it.
std::string OriginOf(const platform::DataDir& dir) {
  std::string text = platform::ResolvedPath(dir.Root()).string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The data directory a backup directory's marker names; nothing when it has no marker.
std::optional<std::string> MarkedOrigin(const platform::Path& backup) {
  std::optional<std::string> text;
  for (const platform::DirectoryEntry& e : platform::ListEntries(backup)) {
    if (e.regular && LowerName(e.name) == LowerName(kBackupOriginFile)) text = platform::ReadRegularFile(backup / e.name, 4096);
  }
  if (!text) return std::nullopt;
  std::string first = text->substr(0, text->find('\n'));
  if (!first.empty() && first.back() == '\r') first.pop_back();
  return first;
}

void WaitForContinue(shell::Tlx& t) {
  t.Out().Line("Press any Key to Continue.");
  t.Keys().WaitAny();
}

}  // namespace

platform::Path BackupDirectory(const platform::DataDir& dir) { return dir.Beside("TBAK"); }

platform::Path DataDiskDirectory(const platform::DataDir& dir, const platform::Environment& env, std::string_view driveAnswer) {
  unsigned char first = driveAnswer.empty() ? 0 : static_cast<unsigned char>(driveAnswer[0]);
  if (!std::isalpha(first) || first > 127) {
    std::string named = driveAnswer.empty() ? std::string(":") : std::string(1, static_cast<char>(first)) + ":";
    throw platform::RunError(platform::ErrorNumber::kPathNotFound, kLocDrive, "no drive named " + named);
  }
  std::string letter(1, static_cast<char>(std::toupper(first)));
  if (std::optional<std::string> mapped = env.Get("TLX_DRIVE_" + letter)) return platform::Path(*mapped);
  return dir.Beside(letter);
}

namespace {

// What the import does, worked out from the disk and the system before anything is changed.
enum class ImportRefusal { kNone, kNoShares, kTooMany, kIncomplete };
struct ImportPlan {
  DataDisk disk;
  float diskShares = 0;  // the disk's share count, a whole number
  float before = 0;      // the system's share count before the import
  int first = 0;         // the system's last share before the import
  int extra = 0;         // the shares imported: disk shares 2.. onto first + 1..
  ImportRefusal refusal = ImportRefusal::kNone;
  std::vector<std::string> missing;  // what the disk's files lack (kIncomplete)
};

// Reads the whole disk and checks it against the system.
ImportPlan PlanImport(shell::Tlx& t, const platform::Path& diskDir, char drive) {
  ImportPlan p;
  p.disk = ReadDataDisk(diskDir, drive);
  p.diskShares = static_cast<float>(platform::RoundHalfEven(DiskShareCount(p.disk, diskDir)));
  p.before = t.ShareCount();
  if (p.diskShares < 1.0f) {
    p.refusal = ImportRefusal::kNoShares;
  } else if (p.before + (p.diskShares - 1.0f) > static_cast<float>(shell::kMaxShares)) {
    p.refusal = ImportRefusal::kTooMany;
  } else {
    p.extra = static_cast<int>(p.diskShares) - 1;
    p.first = static_cast<int>(p.before);
    p.missing = ShortDiskFiles(p.disk, p.extra + 1);
    if (!p.missing.empty()) p.refusal = ImportRefusal::kIncomplete;
  }
  return p;
}

// Says why nothing is imported and waits for a key; false when the import goes ahead.
bool ShowImportRefusal(shell::Tlx& t, const ImportPlan& p) {
  auto& out = t.Out();
  switch (p.refusal) {
    case ImportRefusal::kNone: return false;
    case ImportRefusal::kNoShares:
      out.Text("Data disk shows ").Num(p.diskShares).Line("shares; it holds no share data.");
      break;
    case ImportRefusal::kTooMany:
      out.Text("Database cannot increase by ").Num(p.diskShares - 1.0f).Text(" from ").Num(p.before);
      out.Text(" to ").Num(p.before + (p.diskShares - 1.0f)).NewLine();
      out.Text("The system holds at most").Num(static_cast<float>(shell::kMaxShares)).Line("shares.");
      break;
    case ImportRefusal::kIncomplete:
      for (const std::string& line : p.missing) out.Line(line);
      out.Line("The data disk is incomplete. Nothing has been imported.");
      WaitForKeyLine(t);
      return true;
  }
  out.Line("Nothing has been imported.");
  WaitForKeyLine(t);
  return true;
}

// The extra shares' catalogue records, copied as they stand, so each imported share keeps the units
// it has on the disk; `shown` is told of each share once it is filed (its record is then t's).
void CopyExtraCatalogue(shell::Tlx& t, const ImportPlan& p, const platform::Path& diskDir,
                        const std::function<void(int s)>& shown) {
  const UnitTable diskUnits = UnitTable::Load(platform::DataDir(diskDir));
  UnitTable units = UnitTable::Load(t.Dir());
  const UnitTable unitsBefore = units;
  for (int s = 1; s <= p.extra; ++s) units.Set(p.first + s, diskUnits.Of(s + 1));
  if (!(units == unitsBefore)) units.Save(t.Dir());
  platform::RecordFile catalogue(t.Dir().Resolve(kShareCatalogue), kShareRecordLength);
  for (int s = 1; s <= p.extra; ++s) {
    auto bytes = RecordOf<kShareRecordLength>(p.disk.catalogue, s + 1);
    ShareRecord r = DecodeShareRecord(bytes.data(), diskUnits.Of(s + 1));
    auto n = static_cast<size_t>(p.first + s);
    t.ShareName = r.name;
    t.ShareSectorNo[n] = r.sectorNo;
    t.ShareIndexCode[n] = r.indexCode;
    t.SharesHeld[n] = r.holding;
    t.HoldingCost[n] = r.cost;
    catalogue.Write(p.first + s, bytes);
    shown(s);
  }
}

// The extra shares' prices, period by period; `shown` is told of each record once it is filed, with
// the share's record read into t.
void CopyExtraPrices(shell::Tlx& t, const ImportPlan& p, const std::function<void(int s, int u, int64_t record)>& shown) {
  PriceFile prices(t.Dir());
  const int periods = t.Period();
  for (int s = 1; s <= p.extra; ++s) {
    for (int u = 1; u <= periods; ++u) {
      auto value = RecordOf<2>(p.disk.prices, BlockRecordNo(s + 1, u));
      int64_t record = BlockRecordNo(p.first + s, u);
      prices.File().Write(record, value);
      t.ShareNo = p.first + s;
      ReadShareRecord(t);
      shown(s, u, record);
    }
  }
}

void ShowImportComplete(shell::Tlx& t) {
  constexpr shell::PlacedText kLines[] = {
      {10, 4, "Additional Data Import Routine Complete"},
      {14, 4, "Historic Signals need to be generated for Extra Shares"},
      {16, 4, "Invoke Signal Generation Routine for these Extra Shares (F4)"},
      {20, 4, "Press any Key to continue"},
  };
  t.Out().Cls();
  shell::PrintPlaced(t, kLines, true);
  t.Keys().WaitAny();
}

}  // namespace

void ImportAdditionalData(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();

  // The source drive, and the disk put in it.
  out.NewLine();
  out.NewLine();
  std::string answer = platform::InputText(out, keys, "What is source drive to read data from ? ", false);
  out.Line("Ensure that floppy disc with extra share data is in drive. Press any key to continue");
  keys.WaitAny();

  // The whole disk is read and checked before the system is touched.
  const platform::Path diskDir = DataDiskDirectory(t.Dir(), t.m.env, answer);
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
  WaitForDataDisk(t, diskDir, drive);
  const ImportPlan plan = PlanImport(t, diskDir, drive);
  if (ShowImportRefusal(t, plan)) return;

  // The new share count.
  t.ShareCount() = plan.before + static_cast<float>(plan.extra);
  out.Text("Database increasing by ").Num(static_cast<float>(plan.extra)).Text(" from ").Num(plan.before);
  out.Text(" to ").Num(t.ShareCount()).NewLine();

  CopyExtraCatalogue(t, plan, diskDir, [&](int s) {
    out.Text("Extra Share").Num(static_cast<float>(s)).Num(static_cast<float>(plan.first + s)).Text(t.ShareName);
    out.NewLine();
  });
  out.Line("Wait whilst data is extracted for prices");
  CopyExtraPrices(t, plan, [&](int s, int u, int64_t record) {
    out.Locate(22, 1);
    out.Text("DB").Num(static_cast<float>(t.ShareNo)).Num(static_cast<float>(s)).Text(t.ShareName);
    out.Num(static_cast<float>(u)).Num(static_cast<float>(record)).NewLine();
  });

  // The share count is filed before the closing screen waits: Esc there (which files nothing) would
  // otherwise leave the imported shares beyond the count, for the next share addition to overwrite.
  shell::SaveParams(t);
  ShowImportComplete(t);
  shell::SaveParams(t);
}

void RecoverBackup(const platform::DataDir& dir) {
  const platform::Path backup = BackupDirectory(dir);
  platform::RecoverDirectoryReplacement(backup);
  // The temporary files a killed writer left in it (start-up sweeps only a folder spelt TBAK).
  platform::DataDir::SweepOwnFolder(backup);
}

namespace {

// What the backup finds before it changes anything: where it goes, what is there, and the files to
// copy.
struct BackupPlan {
  platform::Path backup;
  std::string origin;                   // the data directory as the marker names it
  std::optional<std::string> marked;    // the directory the backup there was made from
  bool sameOrigin = true;               // a backup of this directory (or one without a marker)
  std::vector<platform::DirectoryEntry> held;  // what the backup directory holds now
  std::vector<platform::Path> sources;  // the data files
  std::vector<std::string> notRegular;  // *.T entries that are not regular files
};

BackupPlan PlanBackup(const platform::DataDir& dir) {
  BackupPlan p;
  p.backup = BackupDirectory(dir);
  p.origin = OriginOf(dir);
  p.marked = MarkedOrigin(p.backup);
  p.sameOrigin = !p.marked || *p.marked == p.origin;
  p.held = platform::ListEntries(p.backup);
  p.sources = dir.FilesWithExtension(".T");
  for (const platform::Path& e : dir.NonFilesWithExtension(".T")) p.notRegular.push_back(e.filename().string());
  return p;
}

// A backup of another data directory is replaced only when the person says so; false when it stays.
bool ReplaceOtherBackup(shell::Tlx& t, const BackupPlan& p) {
  if (p.sameOrigin) return true;
  auto& out = t.Out();
  out.Line(p.backup.string() + " holds the backup of " + *p.marked + ".");
  out.Text("Replace it with the backup of " + p.origin + " (Y/N) ? ");
  const uint8_t answer = platform::WaitChar(t.Keys());
  out.NewLine();
  if (platform::IsKey(answer, 'Y')) return true;
  out.Line("Nothing has been backed up.");
  WaitForContinue(t);
  return false;
}

// A directory inside the backup directory would be lost with the old backup: says so and waits;
// false when there is none.
bool ShowFolderInBackup(shell::Tlx& t, const BackupPlan& p) {
  for (const platform::DirectoryEntry& e : p.held) {
    if (!e.directory) continue;
    t.Out().Line((p.backup / e.name).string() + " is a directory; move it out of the backup directory.");
    t.Out().Line("Nothing has been backed up.");
    WaitForContinue(t);
    return true;
  }
  return false;
}

// The data files copied into the new backup, each under the spelling its earlier copy has.
struct BackupCopies {
  std::set<std::string> copied;  // lower-case names
  std::vector<std::string> notRegular;
  std::vector<std::string> tooLarge;
};

BackupCopies CopyDataFiles(platform::DirectoryReplacement& made, const BackupPlan& p) {
  BackupCopies c;
  c.notRegular = p.notRegular;
  std::map<std::string, std::string> spelling;
  for (const platform::DirectoryEntry& e : p.held) spelling[LowerName(e.name)] = e.name;
  for (const platform::Path& source : p.sources) {
    const std::string name = source.filename().string();
    const auto earlier = spelling.find(LowerName(name));
    const std::string target = earlier != spelling.end() ? earlier->second : name;
    switch (made.CopyFile(source, target, kLargestBackedUpFile)) {
      case platform::DirectoryReplacement::Copy::kCopied: c.copied.insert(LowerName(name)); break;
      case platform::DirectoryReplacement::Copy::kNotRegular: c.notRegular.push_back(name); break;
      case platform::DirectoryReplacement::Copy::kTooLarge: c.tooLarge.push_back(name); break;
    }
  }
  return c;
}

// The other files of an earlier backup of this directory stay, as copying over them leaves them;
// not a unit file, though, that the directory no longer has (the backup's prices would be read at
// its scale), nor the marker, which is written anew. `notKept` is told of each that is not a data
// file as it is met.
void KeepEarlierFiles(platform::DirectoryReplacement& made, const BackupPlan& p, const BackupCopies& c,
                      const std::string& unitFile, const std::function<void(const std::string&)>& notKept) {
  for (const platform::DirectoryEntry& e : p.held) {
    const std::string lower = LowerName(e.name);
    if (c.copied.count(lower) != 0 || lower == LowerName(unitFile) || lower == LowerName(kBackupOriginFile)) continue;
    if (!e.regular ||
        made.CopyFile(p.backup / e.name, e.name, kLargestBackedUpFile) != platform::DirectoryReplacement::Copy::kCopied) {
      notKept(e.name);
    }
  }
}

void ShowBackupDone(shell::Tlx& t, std::vector<std::string> notRegular) {
  auto& out = t.Out();
  // A *.T entry that is not a regular file (a directory named DB.T, a symlink) is not copied: say so
  // rather than report every file copied.
  std::sort(notRegular.begin(), notRegular.end());
  for (const std::string& name : notRegular) out.Line(name + " is not a regular file; it was not copied.");

  out.Line(notRegular.empty() ? "All Data files with .T extension have been" : "The other Data files with .T extension have been");
  out.Line("     copied to the \\tbak Directory.");
  out.NewLine();
  out.Line("To backup to Floppy discs use the normal MSDOS copy command.");
  out.Line("ie  C:> COPY \\T\\*.T A:   to copy data files to disc.");
  out.Line("or  C:> COPY \\T\\*.* A:   to copy all files inc prog to disc.");
  out.Line("Press any Key to Continue.");
  t.Keys().WaitAny();
}

}  // namespace

void BackUpData(shell::Tlx& t) {
  auto& out = t.Out();
  RecoverBackup(t.Dir());
  const BackupPlan plan = PlanBackup(t.Dir());
  if (!ReplaceOtherBackup(t, plan) || ShowFolderInBackup(t, plan)) return;

  // The new backup is made beside the old one and swapped in whole.
  platform::DirectoryReplacement made(plan.backup, {kLocBackupDir, kLocBackupRead, kLocBackupWrite});
  const BackupCopies copies = CopyDataFiles(made, plan);
  if (!copies.tooLarge.empty()) {
    for (const std::string& name : copies.tooLarge) out.Line(name + " is larger than any data file; it was not copied.");
    out.Line("Nothing has been backed up; the backup directory is as it was.");
    WaitForContinue(t);
    return;
  }
  if (plan.sameOrigin) {
    KeepEarlierFiles(made, plan, copies, t.Dir().Resolve(kUnitFile).filename().string(), [&](const std::string& name) {
      out.Line(name + " of the earlier backup is not a data file; it was not kept.");
    });
  }
  made.WriteFile(kBackupOriginFile, plan.origin + "\n");
  made.Commit();
  ShowBackupDone(t, copies.notRegular);
}

}  // namespace tlx::database
