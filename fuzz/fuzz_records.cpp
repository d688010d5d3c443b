// The record readers over damaged data files: a small demo system is made once; each input overwrites
// one or more of its data files (whole, or bytes spliced in at an offset) and then drives a headless
// session with keys taken from the input, so that every routine that reads those files meets them.
// A session may end in a fatal error (that is the program's way with some failures); it must never
// read or write outside its arrays, overflow or convert out of range (the sanitizers stop it).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo/demo_system.h"
#include "platform/data_dir.h"
#include "program/headless_session.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"DB.T",  "DBSEC.T", "date.T",  "NAM.T",   "SNAM.T", "SIG1.T",
                              "SIG2.T", "BETA.T",  "namfUN.T", "tpnam.T", "TPORT.T", "PARAM.T"};
constexpr size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

// The keys a session is driven with: menus, answers, digits and the keys that leave.
const char* const kKeys[] = {"<F1>", "<F2>", "<F3>", "<F4>", "<F5>", "<F6>", "<F7>", "<F8>", "<F9>", "<F10>",
                             "<Enter>", "<Esc>", "Y", "N", "Q", "F", "E", "1", "2", "3", "5", "9", "0", "12",
                             "40", ".", "-", "A", "x", "{poll}", "<Bksp>", "150"};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

struct Dirs {
  fs::path base;  // the demo system, never changed
  fs::path run;   // the copy each input damages
};

const Dirs& Setup() {
  static const Dirs dirs = [] {
    Dirs d;
    fs::path root = fs::temp_directory_path() / ("tlx-fuzz-records-" + std::to_string(::getpid()));
    fs::remove_all(root);
    d.base = root / "base";
    d.run = root / "T";
    tlx::database::DemoOptions o;
    o.seed = 5;
    o.shares = 6;
    o.periods = 70;
    o.lastDate = {2026, 12, 18, 0, 0, 0};
    tlx::database::WriteDemoSystem(d.base, o);
    static fs::path made = root;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(made, ec);
    });
    return d;
  }();
  return dirs;
}

void Reset(const Dirs& d) {
  fs::remove_all(d.run);
  fs::create_directories(d.run);
  for (const auto& e : fs::directory_iterator(d.base)) fs::copy_file(e.path(), d.run / e.path().filename());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Dirs& d = Setup();
  Reset(d);
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };

  // Up to three damaged files: file, mode (0 whole, else splice), offset, length, bytes.
  const int damaged = 1 + next() % 3;
  for (int k = 0; k < damaged && i < size; ++k) {
    const char* name = kFiles[next() % kFileCount];
    const bool whole = next() % 2 == 0;
    const size_t offset = static_cast<size_t>(next()) * 16 + next();
    const size_t length = std::min<size_t>(next() * 8u, size - i);
    const std::string bytes(reinterpret_cast<const char*>(data + i), length);
    i += length;
    const fs::path path = tlx::platform::ResolveCaseInsensitive(d.run, name);
    if (whole) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    } else {
      std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
      if (!f) f.open(path, std::ios::binary | std::ios::out);
      f.seekp(static_cast<std::streamoff>(offset));
      f << bytes;
    }
  }

  std::string script = "x";
  for (int k = 0; k < 48 && i < size; ++k) script += kKeys[next() % kKeyCount];

  tlx::program::HeadlessOptions options;
  options.clock = tlx::platform::DateTime{2026, 12, 22, 9, 30, 0};
  options.printerSpool = d.run / "PRINTER.PRN";
  (void)tlx::program::RunHeadlessSession(d.run, script, options);
  return 0;
}
