#include "signals/signal_file.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/locations.h"
#include "platform/number_format.h"
#include "platform/rounding.h"

namespace tlx::signals {
namespace {

// Location numbers of the signal-file steps, reported after "Error line = ".
constexpr int kLocRead = platform::Location::kSignalRead;
constexpr int kLocWrite = platform::Location::kSignalWrite;
constexpr int kLocNoFile = platform::Location::kSignalNoFile;
using platform::ErrorNumber::kBadFileNumber;

// The location tells a failed read from a failed write in the error report.
void CheckRecord(int64_t record, int location) {
  if (record < 1) {
    throw platform::RunError(platform::ErrorNumber::kBadRecordNumber, location, "bad record number");
  }
}

}  // namespace

float SignalRecord::Value(int field, int priceUnit) const {
  float v = static_cast<float>((*this)[field]);
  if (FieldUnscaled(field)) return v;
  return FieldPriceLike(field) ? database::PriceOfSteps(v, priceUnit) : v / 10.0f;
}


void DecodeSignalRecord(const uint8_t* bytes, SignalRecord& record) {
  for (int f = 1; f <= kSignalFields; ++f) record[f] = platform::GetInt16(bytes + 2 * (f - 1));
}

void EncodeSignalRecord(const SignalRecord& record, uint8_t* bytes) {
  for (int f = 1; f <= kSignalFields; ++f) platform::PutInt16(bytes + 2 * (f - 1), record[f]);
}

int SignalBlock(int share) { return static_cast<int>(platform::Int((share - 1) / 16.0)) + 1; }

std::string SignalFileName(int block) {
  // The block number's text has a leading blank (or sign): its last character, or its last two from
  // block 10 on.
  std::string text = platform::NumberText(static_cast<float>(block));
  size_t keep = block >= 10 ? 2 : 1;
  // Without this limit a shorter text would make the subtraction below wrap round and substr
  // throw.
  if (text.size() < keep) keep = text.size();
  return "\\T\\SIG" + text.substr(text.size() - keep) + ".T";
}

// Block 1 has base -520 and block 2 has -8840, so shares 1 and 17, the first of their blocks, both
// start at record 1.
int64_t SignalRecordBase(int block) { return 7800 - 8320 * static_cast<int64_t>(block); }

int64_t SignalRecordNo(int share, int period) {
  int place = share - kSharesPerSignalFile * (SignalBlock(share) - 1);
  return static_cast<int64_t>(kSignalPeriods) * (place - 1) + period;
}

// ---- SignalFile ----

SignalFile::SignalFile(const platform::DataDir& dir, int block)
    : file_(dir.Resolve(SignalFileName(block)), kSignalRecordLength),
      block_(block),
      base_(SignalRecordBase(block)) {}

SignalFile::SignalFile(const platform::DataDir& dir, int block, platform::RecordFile::ReadOnly readOnly)
    : file_(dir.Resolve(SignalFileName(block)), kSignalRecordLength, readOnly),
      block_(block),
      base_(SignalRecordBase(block)) {}

// Passes as a run of one, so the number check and the byte order are handled in ReadRun alone.
SignalRecord SignalFile::Read(int64_t record) {
  SignalRecord r;
  ReadRun(record, std::span<SignalRecord>(&r, 1));
  return r;
}

void SignalFile::Write(int64_t record, const SignalRecord& r) {
  WriteRun(record, std::span<const SignalRecord>(&r, 1));
}

void SignalFile::ReadRun(int64_t first, std::span<SignalRecord> out) {
  CheckRecord(first, kLocRead);
  // On a little-endian machine the file bytes land directly in the records, which relies on
  // SignalRecord being exactly 22 bytes with no padding; other machines decode field by field
  // through a buffer.
  if constexpr (std::endian::native == std::endian::little) {
    std::span<std::byte> raw = std::as_writable_bytes(out);
    file_.ReadRun(first, std::span<uint8_t>(reinterpret_cast<uint8_t*>(raw.data()), raw.size()));
  } else {
    std::vector<uint8_t> bytes(out.size() * kSignalRecordLength);
    file_.ReadRun(first, bytes);
    for (size_t i = 0; i < out.size(); ++i) DecodeSignalRecord(bytes.data() + i * kSignalRecordLength, out[i]);
  }
}

void SignalFile::WriteRun(int64_t first, std::span<const SignalRecord> records) {
  CheckRecord(first, kLocWrite);
  if constexpr (std::endian::native == std::endian::little) {
    std::span<const std::byte> raw = std::as_bytes(records);
    file_.WriteRun(first, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
  } else {
    std::vector<uint8_t> bytes(records.size() * kSignalRecordLength);
    for (size_t i = 0; i < records.size(); ++i) EncodeSignalRecord(records[i], bytes.data() + i * kSignalRecordLength);
    file_.WriteRun(first, bytes);
  }
}

// ---- SignalChannel ----

int SignalChannel::OpenBlock() const { return file_ ? file_->Block() : 0; }

SignalFile& SignalChannel::File() {
  if (!file_) throw platform::RunError(kBadFileNumber, kLocNoFile, "no signal file open");
  return *file_;
}

void SignalChannel::Close() { file_.reset(); }

// Share 18 at period 3 in block 2 gives 9360 - 8840 + 3 = 523. With no file open the base is 0 and
// the number means nothing, but Read and Write then fail in File().
int64_t SignalChannel::RecordNo(int share, int period) const {
  int64_t base = file_ ? file_->RecordBase() : 0;
  return static_cast<int64_t>(kSignalPeriods) * share + base + period;
}

SignalRecord SignalChannel::Read(int share, int period) { return File().Read(RecordNo(share, period)); }

void SignalChannel::Write(int share, int period, const SignalRecord& r) { File().Write(RecordNo(share, period), r); }

void SignalChannel::WriteFields(int share, int period, std::span<const int> fields, const SignalRecord& values) {
  SignalRecord r = Read(share, period);
  // Fields not listed keep what was just read. Field numbers must be 1..11, as the index is not
  // checked.
  for (int f : fields) r[f] = values[f];
  Write(share, period, r);
}

void OpenSignalFile(SignalChannel& channel, int block) {
  // Closing first keeps two files from being open at once; if the new one fails to open, the
  // channel is left closed.
  channel.file_.reset();
  channel.file_ = std::make_unique<SignalFile>(channel.dir_, block);
}

// ---- ShareSignals ----

void ShareSignals::Load(SignalChannel& channel, int share) { Load(channel.File(), share, channel.PriceUnit(share)); }

void ShareSignals::Load(SignalFile& file, int share, int priceUnit) {
  file.ReadRun(static_cast<int64_t>(kSignalPeriods) * share + file.RecordBase() + 1,
               std::span<SignalRecord>(records_.data() + 1, kSignalPeriods));
  records_[0] = SignalRecord{};
  priceUnit_ = priceUnit;
  firstTouched_ = kSignalPeriods + 1;
  lastTouched_ = 0;
}

void ShareSignals::Store(SignalChannel& channel, int share) {
  if (!Touched()) return;
  // Trims marks outside 1..520: touching 0 and 5 writes records 1..5, touching 0 alone writes
  // nothing. Records between the two ends are rewritten as they stand in memory.
  int first = std::max(firstTouched_, 1);
  int last = std::min(lastTouched_, kSignalPeriods);
  if (first > last) return;
  channel.File().WriteRun(channel.RecordNo(share, first),
                          std::span<const SignalRecord>(records_.data() + first, static_cast<size_t>(last - first + 1)));
  // Reset only after the write, so a write that throws leaves the run marked as changed.
  firstTouched_ = kSignalPeriods + 1;
  lastTouched_ = 0;
}

// ---- SignalFileImage ----

namespace {
constexpr size_t kBlockBytes = static_cast<size_t>(kSharesPerSignalFile) * kSignalPeriods * kSignalRecordLength;
constexpr size_t kShareRunBytes = static_cast<size_t>(kSignalPeriods) * kSignalRecordLength;
}  // namespace

SignalFileImage::SignalFileImage(const platform::DataDir& dir, int block, std::string buffer)
    : dir_(dir), block_(block), bytes_(std::move(buffer)) {
  // One read of the file's records straight into the image (zeros after them up to a whole block).
  SignalFile file(dir, block, platform::RecordFile::ReadOnly{});
  changed_ = !file.Exists();
  constexpr int64_t kBlockRecords = static_cast<int64_t>(kBlockBytes / kSignalRecordLength);
  size_ = static_cast<size_t>(std::clamp<int64_t>(file.RecordCount(), 0, kBlockRecords)) * kSignalRecordLength;
  bytes_.resize(kBlockBytes);
  file.ReadStored(1, std::span<uint8_t>(Data(), bytes_.size()));  // zeros after the file's end
}

void SignalFileImage::Load(ShareSignals& records, int share, int priceUnit) const {
  const uint8_t* run = RunOf(share);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(records.records_.data() + 1, run, kShareRunBytes);
  } else {
    for (int p = 1; p <= kSignalPeriods; ++p) {
      DecodeSignalRecord(run + static_cast<size_t>(p - 1) * kSignalRecordLength, records.records_[static_cast<size_t>(p)]);
    }
  }
  records.records_[0] = SignalRecord{};
  records.priceUnit_ = priceUnit;
  records.firstTouched_ = kSignalPeriods + 1;
  records.lastTouched_ = 0;
}

void SignalFileImage::Store(ShareSignals& records, int share) {
  if (!records.Touched()) return;
  const int first = std::max(records.firstTouched_, 1);
  const int last = std::min(records.lastTouched_, kSignalPeriods);
  records.firstTouched_ = kSignalPeriods + 1;
  records.lastTouched_ = 0;
  if (first > last) return;
  uint8_t* at = RunOf(share) + static_cast<size_t>(first - 1) * kSignalRecordLength;
  const size_t length = static_cast<size_t>(last - first + 1) * kSignalRecordLength;
  std::array<uint8_t, kShareRunBytes> encoded;
  const uint8_t* from = encoded.data();
  if constexpr (std::endian::native == std::endian::little) {
    from = reinterpret_cast<const uint8_t*>(records.records_.data() + first);
  } else {
    for (int p = first; p <= last; ++p) {
      EncodeSignalRecord(records.records_[static_cast<size_t>(p)],
                         encoded.data() + static_cast<size_t>(p - first) * kSignalRecordLength);
    }
  }
  const size_t end = static_cast<size_t>(at - Data()) + length;
  // (Once the image has changed, whether these bytes change no longer matters.)
  if (!changed_ && (end > size_ || std::memcmp(at, from, length) != 0)) changed_ = true;
  std::memcpy(at, from, length);
  size_ = std::max(size_, end);
}

void SignalFileImage::Save(const std::function<void()>& written) {
  if (!changed_) return;
  dir_.WriteAllAtomic(SignalFileName(block_), std::string_view(bytes_.data(), size_), written);
  changed_ = false;
}

}  // namespace tlx::signals
