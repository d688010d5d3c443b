#include "csv/csv_undo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "database/units.h"
#include "platform/errors.h"
#include "platform/folders.h"

namespace tlx::csv {

namespace {

constexpr int kLocUndo = 14301;
constexpr const char* kManifest = "CHANGE.TXT";
constexpr std::string_view kManifestHead = "tlx_csv undo 1";

std::string SystemName(const std::string& file) { return "\\T\\" + file; }

// FNV-1a, 64 bits: enough to tell a file from the one it was.
std::string Checksum(std::string_view bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// A file's state: its size and checksum, or absent.
struct State {
  bool present = false;
  uint64_t size = 0;
  std::string sum;
  bool operator==(const State&) const = default;
};
State StateOf(const std::optional<std::string>& bytes) {
  if (!bytes) return {};
  return {true, bytes->size(), Checksum(*bytes)};
}
std::string StateText(const State& s) { return s.present ? std::to_string(s.size) + " " + s.sum : "- -"; }

struct ManifestFile {
  std::string name;
  State before, after;
};
struct Manifest {
  std::string what;
  std::vector<ManifestFile> files;
};

std::string ManifestText(const Manifest& m) {
  std::string text = std::string(kManifestHead) + "\r\nwhat " + m.what + "\r\n";
  for (const auto& f : m.files) text += "file " + f.name + " " + StateText(f.before) + " " + StateText(f.after) + "\r\n";
  return text;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::optional<State> ParseState(const std::string& size, const std::string& sum) {
  if (size == "-" && sum == "-") return State{};
  State s;
  s.present = true;
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), s.size);
  if (error != std::errc() || end != size.data() + size.size() || sum.size() != 16) return std::nullopt;
  s.sum = sum;
  return s;
}

// A data file's name (NAME.T) of the data directory itself: no folder part, nothing that leaves it,
// none of the other files there (the journal, the lock).
bool PlainName(const std::string& name) {
  const bool dataFile = name.size() > 2 && name[name.size() - 2] == '.' && (name.back() == 'T' || name.back() == 't');
  return dataFile && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

std::optional<Manifest> ParseManifest(std::string_view text) {
  Manifest m;
  bool head = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!head) {
      if (line != kManifestHead) return std::nullopt;
      head = true;
      continue;
    }
    const auto w = Words(line);
    if (w.size() == 2 && w[0] == "what") {
      m.what = w[1];
    } else if (w.size() == 6 && w[0] == "file" && PlainName(w[1])) {
      auto before = ParseState(w[2], w[3]), after = ParseState(w[4], w[5]);
      if (!before || !after) return std::nullopt;
      m.files.push_back({w[1], *before, *after});
    } else if (!line.empty()) {
      return std::nullopt;
    }
  }
  if (!head || m.what.empty()) return std::nullopt;
  return m;
}

// DIR/undo, made when `make`; nothing when it does not exist. Anything there but a folder of its own
// is a RunError: the copies are never written through a link to elsewhere.
std::optional<platform::Path> UndoRoot(const platform::DataDir& dir, bool make) {
  const platform::Path root = dir.Root() / kUndoFolder;
  platform::PathState st = platform::EntryState(root);
  if (!st.Exists()) {
    if (!make) return std::nullopt;
    std::error_code ec;
    platform::MakeFolder(root, ec);
    if (ec) {
      throw platform::RunError(platform::FileErrorNumber(ec.value()), kLocUndo,
                               "cannot make the undo folder " + root.string() + ": " + ec.message());
    }
    st = platform::EntryState(root);
  }
  if (st.kind != platform::PathKind::kDirectory) {
    throw platform::RunError(platform::ErrorNumber::kPermissionDenied, kLocUndo,
                             root.string() + " is not a folder (a link or a file): no undo copy is kept there");
  }
  return root;
}

// "NNNN-YYYY-MM-DD-HHMMSS-what": the number, the time as "YYYY-MM-DD HH:MM:SS" and the word.
bool ParseFolderName(const std::string& name, int& number, std::string& when, std::string& what) {
  int n = 0, y = 0, mo = 0, d = 0, hms = 0;
  int used = 0;
  if (std::sscanf(name.c_str(), "%d-%4d-%2d-%2d-%6d-%n", &n, &y, &mo, &d, &hms, &used) != 5 || used == 0) return false;
  what = name.substr(static_cast<size_t>(used));
  if (n < 1 || what.empty() || name.size() < 23) return false;
  for (char c : what) {
    if (c < 'a' || c > 'z') return false;
  }
  number = n;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, hms / 10000, hms / 100 % 100, hms % 100);
  when = text;
  return true;
}

// Every folder of the undo root with a name of ours, complete or not, by number.
struct Folder {
  UndoEntry entry;
  std::optional<Manifest> manifest;
};
std::vector<Folder> Folders(const platform::DataDir& dir) {
  std::vector<Folder> out;
  auto root = UndoRoot(dir, false);
  if (!root) return out;
  for (const platform::DirectoryEntry& e : platform::ListEntries(*root)) {
    if (!e.directory) continue;
    Folder f;
    if (!ParseFolderName(e.name, f.entry.number, f.entry.when, f.entry.what)) continue;
    f.entry.folder = *root / e.name;
    const platform::DataDir folder(f.entry.folder);
    std::optional<std::string> text;
    try {
      text = folder.ReadAll(SystemName(kManifest));
    } catch (const platform::RunError&) {
      text.reset();
    }
    if (text) f.manifest = ParseManifest(*text);
    if (f.manifest) {
      for (const auto& m : f.manifest->files) f.entry.files.push_back(m.name);
    }
    out.push_back(std::move(f));
  }
  std::sort(out.begin(), out.end(), [](const Folder& a, const Folder& b) { return a.entry.number < b.entry.number; });
  return out;
}

void RemoveFolder(const platform::Path& folder) {
  // A folder of ours only (Folders lists no link); links inside go as links, not what they name.
  platform::RemoveFolderTree(folder);
}

}  // namespace

namespace {

// The file name of an emptied UNITS.T among the changes; empty when there is none.
std::string EmptiedUnitFile(const platform::DataDir& dir, const std::vector<platform::DataDir::FileChange>& changes) {
  const std::string units = dir.Resolve(database::kUnitFile).filename().string();
  std::string emptied;
  for (const auto& c : changes) {
    if (dir.Resolve(c.systemName).filename().string() != units) continue;
    emptied = c.offset == platform::DataDir::kWholeFile && c.bytes.empty() ? units : "";
  }
  return emptied;
}

void Keep(const platform::DataDir& dir, const std::vector<platform::DataDir::FileChange>& changes,
          std::string_view what, const platform::DateTime& when, const std::string& removedAfter);

}  // namespace

void KeepUndo(const platform::DataDir& dir, const std::vector<platform::DataDir::FileChange>& changes,
              std::string_view what, const platform::DateTime& when) {
  Keep(dir, changes, what, when, "");
}

void CommitWithUndo(const platform::DataDir& dir, const std::vector<platform::DataDir::FileChange>& changes,
                    std::string_view what, const platform::DateTime& when) {
  if (changes.empty()) return;
  const std::string emptied = EmptiedUnitFile(dir, changes);
  Keep(dir, changes, what, when, emptied);
  dir.CommitTogether(changes);
  if (!emptied.empty()) dir.Remove(SystemName(emptied));
}

namespace {

void Keep(const platform::DataDir& dir, const std::vector<platform::DataDir::FileChange>& changes,
          std::string_view what, const platform::DateTime& when, const std::string& removedAfter) {
  if (changes.empty()) return;
  // Each file as it stands and as the changes leave it.
  std::map<std::string, std::optional<std::string>> before;
  std::map<std::string, std::string> after;
  std::vector<std::string> order;
  for (const auto& c : changes) {
    const std::string name = dir.Resolve(c.systemName).filename().string();
    if (!before.count(name)) {
      before[name] = dir.ReadAll(c.systemName);
      after[name] = before[name].value_or("");
      order.push_back(name);
    }
    std::string& bytes = after[name];
    if (c.offset == platform::DataDir::kWholeFile) {
      bytes = c.bytes;
    } else {
      const size_t at = static_cast<size_t>(c.offset);
      if (bytes.size() < at + c.bytes.size()) bytes.resize(at + c.bytes.size(), '\0');
      bytes.replace(at, c.bytes.size(), c.bytes);
    }
  }
  const platform::Path root = *UndoRoot(dir, true);
  std::vector<Folder> folders = Folders(dir);
  const int number = folders.empty() ? 1 : folders.back().entry.number + 1;
  char name[64];
  std::snprintf(name, sizeof name, "%04d-%04d-%02d-%02d-%02d%02d%02d-", number, when.year, when.month, when.day,
                when.hour, when.minute, when.second);
  const platform::Path folder = root / (name + std::string(what));
  std::error_code ec;
  if (!platform::MakeFolder(folder, ec) || ec) {
    throw platform::RunError(platform::FileErrorNumber(ec ? ec.value() : EEXIST), kLocUndo,
                             "cannot make the undo folder " + folder.string());
  }
  const platform::DataDir copies(folder);
  Manifest m;
  m.what = std::string(what);
  for (const std::string& file : order) {
    if (before[file]) copies.WriteAllAtomic(SystemName(file), *before[file]);
    m.files.push_back({file, StateOf(before[file]), file == removedAfter ? State{} : StateOf(after[file])});
  }
  // The list last: a folder without it is one a run left half made.
  copies.WriteAllAtomic(SystemName(kManifest), ManifestText(m));

  // The last ten complete ones are kept; folders left half made go too.
  folders = Folders(dir);
  int complete = 0;
  for (const auto& f : folders) complete += f.manifest ? 1 : 0;
  for (const auto& f : folders) {
    if (f.entry.folder == folder) continue;
    if (!f.manifest) {
      RemoveFolder(f.entry.folder);
    } else if (complete > kUndoKept) {
      RemoveFolder(f.entry.folder);
      --complete;
    }
  }
}

}  // namespace

std::vector<UndoEntry> UndoEntries(const platform::DataDir& dir) {
  std::vector<UndoEntry> out;
  for (auto& f : Folders(dir)) {
    if (f.manifest) out.push_back(std::move(f.entry));
  }
  return out;
}

std::string UndoListText(const platform::DataDir& dir) {
  const auto entries = UndoEntries(dir);
  if (entries.empty()) return "no change is kept for undo\n";
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    char number[16];
    std::snprintf(number, sizeof number, "%04d", e.number);
    text += std::string(number) + "  " + e.when + "  " + e.what;
    text += std::string(e.what.size() < 6 ? 6 - e.what.size() : 0, ' ') + "  ";
    for (size_t k = 0; k < e.files.size(); ++k) text += (k ? " " : "") + e.files[k];
    if (i + 1 == entries.size()) text += "  (undo puts this one back)";
    text += "\n";
  }
  return text;
}

UndoResult UndoLast(const platform::DataDir& dir, bool force) {
  UndoResult r;
  std::vector<Folder> folders = Folders(dir);
  const Folder* last = nullptr;
  for (const auto& f : folders) {
    if (f.manifest) last = &f;
  }
  if (!last) {
    r.problems.push_back("nothing to undo: no change is kept in " + (dir.Root() / kUndoFolder).string());
    return r;
  }
  const UndoEntry& e = last->entry;
  const std::string which = "the " + e.what + " of " + e.when;
  const platform::DataDir copies(e.folder);
  std::vector<platform::DataDir::FileChange> changes;
  std::vector<std::string> made, restored;
  for (const auto& f : last->manifest->files) {
    const State now = StateOf(dir.ReadAll(SystemName(f.name)));
    if (now == f.before) continue;  // as before already (the change never reached it)
    if (!(now == f.after) && !force) {
      r.problems.push_back(f.name + " has changed since " + which +
                           ": undo would lose that change (--force puts the copy back all the same)");
      continue;
    }
    if (!f.before.present) {
      changes.push_back({SystemName(f.name), platform::DataDir::kWholeFile, ""});
      made.push_back(f.name);
      restored.push_back(f.name);
      continue;
    }
    std::optional<std::string> copy = copies.ReadAll(SystemName(f.name));
    if (!(StateOf(copy) == f.before)) {
      r.problems.push_back("the copy of " + f.name + " in " + e.folder.string() + " is damaged or missing");
      continue;
    }
    changes.push_back({SystemName(f.name), platform::DataDir::kWholeFile, std::move(*copy)});
    restored.push_back(f.name);
  }
  if (!r.problems.empty()) return r;
  if (changes.empty()) {
    r.changes.push_back(which + " had not changed the files (it was cut short before it began): nothing to put back");
  } else {
    // All the files back as one change; a file the change made is emptied in it (an empty file reads
    // as a missing one) and removed once the change stands.
    dir.CommitTogether(changes);
    for (const std::string& f : made) dir.Remove(SystemName(f));
    std::string files;
    for (size_t i = 0; i < restored.size(); ++i) files += (i ? ", " : "") + restored[i];
    r.changes.push_back("undone: " + which + " (" + files + " as before)");
  }
  RemoveFolder(e.folder);
  return r;
}

}  // namespace tlx::csv
