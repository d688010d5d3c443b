#include "maintenance/import_backup.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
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
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/locations.h"
#include "platform/number_format.h"
#include "platform/rounding.h"
#include "core/params.h"
#include "core/tlx.h"

namespace fs = std::filesystem;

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

// A directory beside the data directory, found without regard to case.
fs::path BesideDataDir(const platform::DataDir& dir, const std::string& name) {
  fs::path root = fs::absolute(dir.Root()).lexically_normal();
  if (root.filename().empty() && root.has_parent_path() && root != root.root_path()) root = root.parent_path();
  return platform::ResolveCaseInsensitive(root.parent_path(), name);
}

// The data disk's three files, read whole before anything on the system is changed.
struct DataDisk {
  std::string param;
  std::string catalogue;
  std::string prices;
};

DataDisk ReadDataDisk(const fs::path& diskDir, char drive) {
  std::error_code ec;
  std::string where = std::string("drive ") + drive + ": (" + diskDir.string() + ")";
  if (!fs::is_directory(diskDir, ec)) {
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
      throw platform::RunError(platform::ErrorNumber::kPermissionDenied, kLocDrive,
                               "cannot read the data disk in " + where + ": " + ec.message());
    }
    throw platform::RunError(platform::ErrorNumber::kPathNotFound, kLocDrive, "no data disk in " + where);
  }
  // A disk directory that cannot be listed is not reported as missing files.
  fs::directory_iterator listing(diskDir, ec);
  if (ec) {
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
    fs::path path = disk.Resolve(name);
    fs::file_status status = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      throw platform::RunError(platform::ErrorNumber::kPermissionDenied, kLocDiskFile,
                               "cannot read " + shown + " on the data disk in " + where + ": " + ec.message());
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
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
void WaitForDataDisk(shell::Tlx& t, const fs::path& diskDir, char drive) {
  std::error_code ec;
  while (!fs::exists(diskDir, ec) && (!ec || ec == std::errc::no_such_file_or_directory)) {
    t.Out().Line(std::string("No data disk in drive ") + drive + ": (" + diskDir.string() + ")");
    t.Out().Line("Press any key to continue.");
    t.Keys().WaitAny();
  }
}

// The first number of the disk's param.T.
float DiskShareCount(const DataDisk& d, const fs::path& diskDir) {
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
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(dir.Root()), ec);
  if (ec) p = fs::absolute(dir.Root()).lexically_normal();
  std::string text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The data directory a backup directory's marker names; nothing when it has no marker.
std::optional<std::string> MarkedOrigin(const fs::path& backup) {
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

fs::path BackupDirectory(const platform::DataDir& dir) { return BesideDataDir(dir, "TBAK"); }

fs::path DataDiskDirectory(const platform::DataDir& dir, const platform::Environment& env, std::string_view driveAnswer) {
  unsigned char first = driveAnswer.empty() ? 0 : static_cast<unsigned char>(driveAnswer[0]);
  if (!std::isalpha(first) || first > 127) {
    std::string named = driveAnswer.empty() ? std::string(":") : std::string(1, static_cast<char>(first)) + ":";
    throw platform::RunError(platform::ErrorNumber::kPathNotFound, kLocDrive, "no drive named " + named);
  }
  std::string letter(1, static_cast<char>(std::toupper(first)));
  if (std::optional<std::string> mapped = env.Get("TLX_DRIVE_" + letter)) return fs::path(*mapped);
  return BesideDataDir(dir, letter);
}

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
  fs::path diskDir = DataDiskDirectory(t.Dir(), t.m.env, answer);
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
  WaitForDataDisk(t, diskDir, drive);
  DataDisk disk = ReadDataDisk(diskDir, drive);
  const float diskShares = static_cast<float>(platform::RoundHalfEven(DiskShareCount(disk, diskDir)));

  const float before = t.ShareCount();
  if (diskShares < 1.0f) {
    out.Text("Data disk shows ").Num(diskShares).Line("shares; it holds no share data.");
    out.Line("Nothing has been imported.");
    WaitForKeyLine(t);
    return;
  }
  if (before + (diskShares - 1.0f) > static_cast<float>(shell::kMaxShares)) {
    out.Text("Database cannot increase by ").Num(diskShares - 1.0f).Text(" from ").Num(before);
    out.Text(" to ").Num(before + (diskShares - 1.0f)).NewLine();
    out.Text("The system holds at most").Num(static_cast<float>(shell::kMaxShares)).Line("shares.");
    out.Line("Nothing has been imported.");
    WaitForKeyLine(t);
    return;
  }
  const int extra = static_cast<int>(diskShares) - 1;
  const int first = static_cast<int>(before);
  {
    const std::vector<std::string> missing = ShortDiskFiles(disk, extra + 1);
    if (!missing.empty()) {
      for (const std::string& line : missing) out.Line(line);
      out.Line("The data disk is incomplete. Nothing has been imported.");
      WaitForKeyLine(t);
      return;
    }
  }

  // The new share count.
  t.ShareCount() = before + static_cast<float>(extra);
  out.Text("Database increasing by ").Num(static_cast<float>(extra)).Text(" from ").Num(before);
  out.Text(" to ").Num(t.ShareCount()).NewLine();

  // The extra shares' catalogue records, copied as they stand, so each imported share keeps the
  // units it has on the disk.
  {
    const UnitTable diskUnits = UnitTable::Load(platform::DataDir(diskDir));
    UnitTable units = UnitTable::Load(t.Dir());
    const UnitTable unitsBefore = units;
    for (int s = 1; s <= extra; ++s) units.Set(first + s, diskUnits.Of(s + 1));
    if (!(units == unitsBefore)) units.Save(t.Dir());
    platform::RecordFile catalogue(t.Dir().Resolve(kShareCatalogue), kShareRecordLength);
    for (int s = 1; s <= extra; ++s) {
      auto bytes = RecordOf<kShareRecordLength>(disk.catalogue, s + 1);
      ShareRecord r = DecodeShareRecord(bytes.data(), diskUnits.Of(s + 1));
      auto n = static_cast<size_t>(first + s);
      t.ShareName = r.name;
      t.ShareSectorNo[n] = r.sectorNo;
      t.ShareIndexCode[n] = r.indexCode;
      t.SharesHeld[n] = r.holding;
      t.HoldingCost[n] = r.cost;
      catalogue.Write(first + s, bytes);
      out.Text("Extra Share").Num(static_cast<float>(s)).Num(static_cast<float>(first + s)).Text(t.ShareName);
      out.NewLine();
    }
  }

  // The extra shares' prices, period by period.
  out.Line("Wait whilst data is extracted for prices");
  {
    PriceFile prices(t.Dir());
    const int periods = t.Period();
    for (int s = 1; s <= extra; ++s) {
      for (int u = 1; u <= periods; ++u) {
        auto value = RecordOf<2>(disk.prices, BlockRecordNo(s + 1, u));
        int64_t record = BlockRecordNo(first + s, u);
        prices.File().Write(record, value);
        t.ShareNo = first + s;
        ReadShareRecord(t);
        out.Locate(22, 1);
        out.Text("DB").Num(static_cast<float>(t.ShareNo)).Num(static_cast<float>(s)).Text(t.ShareName);
        out.Num(static_cast<float>(u)).Num(static_cast<float>(record)).NewLine();
      }
    }
  }

  // The share count is filed before the closing screen waits: Esc there (which files nothing) would
  // otherwise leave the imported shares beyond the count, for the next share addition to overwrite.
  shell::SaveParams(t);
  // The end of the import.
  out.Cls();
  out.Locate(10, 4);
  out.Line("Additional Data Import Routine Complete");
  out.Locate(14, 4);
  out.Line("Historic Signals need to be generated for Extra Shares");
  out.Locate(16, 4);
  out.Line("Invoke Signal Generation Routine for these Extra Shares (F4)");
  out.Locate(20, 4);
  out.Line("Press any Key to continue");
  keys.WaitAny();
  shell::SaveParams(t);
}

void RecoverBackup(const platform::DataDir& dir) { platform::RecoverDirectoryReplacement(BackupDirectory(dir)); }

void BackUpData(shell::Tlx& t) {
  auto& out = t.Out();
  RecoverBackup(t.Dir());
  const fs::path backup = BackupDirectory(t.Dir());
  const std::string origin = OriginOf(t.Dir());

  // A backup of another data directory is replaced only when the person says so; one without a
  // marker is taken as this directory's.
  const std::optional<std::string> marked = MarkedOrigin(backup);
  const bool sameOrigin = !marked || *marked == origin;
  if (!sameOrigin) {
    out.Line(backup.string() + " holds the backup of " + *marked + ".");
    out.Text("Replace it with the backup of " + origin + " (Y/N) ? ");
    const uint8_t answer = platform::WaitChar(t.Keys());
    out.NewLine();
    if (!platform::IsKey(answer, 'Y')) {
      out.Line("Nothing has been backed up.");
      WaitForContinue(t);
      return;
    }
  }
  // What the backup directory holds now. A directory inside it would be lost with the old backup.
  const std::vector<platform::DirectoryEntry> held = platform::ListEntries(backup);
  for (const platform::DirectoryEntry& e : held) {
    if (!e.directory) continue;
    out.Line((backup / e.name).string() + " is a directory; move it out of the backup directory.");
    out.Line("Nothing has been backed up.");
    WaitForContinue(t);
    return;
  }

  // The new backup is made beside the old one and swapped in whole.
  platform::DirectoryReplacement made(backup, {kLocBackupDir, kLocBackupRead, kLocBackupWrite});
  std::vector<std::string> notRegular;
  std::vector<std::string> tooLarge;
  // The data files, each under the spelling its earlier copy has.
  std::vector<fs::path> sources = t.Dir().FilesWithExtension(".T");
  for (const fs::path& p : t.Dir().NonFilesWithExtension(".T")) notRegular.push_back(p.filename().string());
  std::map<std::string, std::string> spelling;
  for (const platform::DirectoryEntry& e : held) spelling[LowerName(e.name)] = e.name;
  std::set<std::string> copied;
  for (const fs::path& source : sources) {
    const std::string name = source.filename().string();
    const auto earlier = spelling.find(LowerName(name));
    const std::string target = earlier != spelling.end() ? earlier->second : name;
    switch (made.CopyFile(source, target, kLargestBackedUpFile)) {
      case platform::DirectoryReplacement::Copy::kCopied: copied.insert(LowerName(name)); break;
      case platform::DirectoryReplacement::Copy::kNotRegular: notRegular.push_back(name); break;
      case platform::DirectoryReplacement::Copy::kTooLarge: tooLarge.push_back(name); break;
    }
  }
  if (!tooLarge.empty()) {
    for (const std::string& name : tooLarge) {
      out.Line(name + " is larger than any data file; it was not copied.");
    }
    out.Line("Nothing has been backed up; the backup directory is as it was.");
    WaitForContinue(t);
    return;
  }
  // The other files of an earlier backup of this directory stay, as copying over them leaves them;
  // not a unit file, though, that the directory no longer has (the backup's prices would be read at
  // its scale), nor the marker, which is written anew.
  if (sameOrigin) {
    for (const platform::DirectoryEntry& e : held) {
      const std::string lower = LowerName(e.name);
      if (copied.count(lower) != 0 || lower == LowerName(t.Dir().Resolve(kUnitFile).filename().string()) || lower == LowerName(kBackupOriginFile)) continue;
      if (!e.regular ||
          made.CopyFile(backup / e.name, e.name, kLargestBackedUpFile) != platform::DirectoryReplacement::Copy::kCopied) {
        out.Line(e.name + " of the earlier backup is not a data file; it was not kept.");
      }
    }
  }
  made.WriteFile(kBackupOriginFile, origin + "\n");
  made.Commit();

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

}  // namespace tlx::database
