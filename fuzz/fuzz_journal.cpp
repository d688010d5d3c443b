// The commit journal's reader: any bytes are read as a journal or refused with a reason, and what it
// accepts names only the system's own data files, each change within the file's largest valid size,
// and reads back the same once written again. Half the inputs get a closing check that matches, so
// the changes themselves are reached past the check.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/data_dir.h"
#include "platform/zlib_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const tlx::platform::ZlibLibrary* zlib = tlx::platform::ZlibLibrary::Get();
  if (zlib == nullptr) std::abort();
  if ((data[0] & 1) != 0) {
    text = "tlx commit journal 2\n" + text;
    char check[16];
    std::snprintf(check, sizeof check, "check %08lx\n",
                  zlib->crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    text += check;
  }
  std::string why;
  const auto changes = tlx::platform::ReadCommitJournal(text, &why);
  if (!changes) {
    if (why.empty()) std::abort();
    return 0;
  }
  for (const auto& c : *changes) {
    const auto limit = tlx::platform::SystemFileLimit(c.fileName);
    if (!limit || c.offset < -1) std::abort();
    const int64_t start = c.offset < 0 ? 0 : c.offset;
    if (start + static_cast<int64_t>(c.bytes.size()) > *limit) std::abort();
    if (c.fileName.find('/') != std::string::npos || c.fileName.find('\n') != std::string::npos) std::abort();
  }
  const auto again = tlx::platform::ReadCommitJournal(tlx::platform::CommitJournalText(*changes), &why);
  if (!again || again->size() != changes->size()) std::abort();
  for (size_t i = 0; i < changes->size(); ++i) {
    const auto &a = (*changes)[i], &b = (*again)[i];
    if (a.fileName != b.fileName || a.offset != b.offset || a.bytes != b.bytes) std::abort();
  }
  return 0;
}
