// The signal files SIG1.T .. SIG8.T: one file per block of 16 shares, 22-byte records of eleven
// signed 16-bit fields, each share owning a run of 520 consecutive records (period 1 first).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "database/units.h"
#include "platform/data_dir.h"
#include "platform/rounding.h"

namespace tlx::signals {

inline constexpr int kSignalFields = 11;
inline constexpr size_t kSignalRecordLength = 22;
inline constexpr int kSharesPerSignalFile = 16;
inline constexpr int kSignalPeriods = 520;

// Field numbers of a signal record.
namespace Field {
inline constexpr int kShortMav = 1;
inline constexpr int kLongMav = 2;
inline constexpr int kChannelTrend = 3;
inline constexpr int kChannelCentre = 4;
inline constexpr int kTrendUp = 5;
inline constexpr int kTrendDown = 6;
inline constexpr int kTrendIndex = 7;
inline constexpr int kRsi = 8;
inline constexpr int kCombined = 9;
inline constexpr int kWeightedShort = 10;
inline constexpr int kWeightedLong = 11;
// The fields whose indicators vote: an indicator's vote is kept under its field's number
// (ComponentSignal, the history's vote rows) and the votes together make the combined signal.
inline constexpr std::array<int, 6> kVoting = {kShortMav, kLongMav, kChannelCentre, kTrendIndex, kRsi, kWeightedShort};
}  // namespace Field

// One value for each field, by field number (1..11; element 0 unused).
using FieldValues = std::array<float, kSignalFields + 1>;

// A signal record as stored: field f (1..11) is operator[](f). The fields lie in memory as they lie
// in the file on a little-endian machine, so runs of records are read and written as they stand.
struct SignalRecord {
  std::array<int16_t, kSignalFields> stored{};

  int16_t& operator[](int field) { return stored[static_cast<size_t>(field - 1)]; }
  int16_t operator[](int field) const { return stored[static_cast<size_t>(field - 1)]; }
  // The value of a field as readers use it, for a share whose prices are kept at `priceUnit`: the
  // price-like fields (1, 2, 4, 5, 6, 10, 11) in pence, fields 3, 7, 8 and 9 as stored (3 as tenths
  // divided by 10).
  float Value(int field, int priceUnit) const;
  // Stores a value in a field with the field's scaling and limits (StoreField).
  inline void Set(int field, float value, int priceUnit);
  bool operator==(const SignalRecord&) const = default;
};
static_assert(sizeof(SignalRecord) == kSignalRecordLength);

void DecodeSignalRecord(const uint8_t* bytes, SignalRecord& record);
void EncodeSignalRecord(const SignalRecord& record, uint8_t* bytes);

// Whether a field is stored unscaled (7, 8, 9) rather than as tenths.
inline bool FieldUnscaled(int field) { return field >= Field::kTrendIndex && field <= Field::kCombined; }
// Whether a field holds a price or a price movement (the averages, the channel centre and the trend
// components, the smoothed rises and falls of the price), kept in the share's price unit; the
// channel trend, the other scaled field, is always tenths. At the finest unit a price-like field's
// steps are tenths of a penny as well, so a system of the finest units is stored as it always was.
inline bool FieldPriceLike(int field) {
  return field == Field::kShortMav || field == Field::kLongMav || field == Field::kChannelCentre ||
         field == Field::kTrendUp || field == Field::kTrendDown || field == Field::kWeightedShort ||
         field == Field::kWeightedLong;
}

// A value (already scaled) rounded to the nearest integer, halves to even, and limited to the 16-bit
// range -32768 .. 32767; a value that is not a number (which only parameters such as a zero average
// length produce) is stored as 0.
inline int16_t StoreRounded(float value) { return platform::SaturatedInt16(value); }

// The limits of a stored channel centre at a price unit: below the lower one it is stored as 0,
// above the upper one as 32000 steps (1 and 3200 pence at the finest unit, scaled with the unit).
inline float CentreFloor(int priceUnit) { return database::PriceOfSteps(10.0f, priceUnit); }
inline float CentreCeiling(int priceUnit) { return database::PriceOfSteps(32000.0f, priceUnit); }

// The stored form of a value in field `field` of a share whose prices are kept at `priceUnit`:
//   - fields 7, 8, 9: the value rounded (StoreRounded);
//   - field 4 (channel centre): a centre below the floor is stored as 0, one above the ceiling as
//     32000, any other as its steps rounded;
//   - the other price-like fields (the trend components among them): the steps rounded (the
//     tenfold at the finest unit);
//   - the channel trend: the tenfold rounded.
inline int16_t StoreField(int field, float value, int priceUnit) {
  if (FieldUnscaled(field)) return StoreRounded(value);
  if (field == Field::kChannelCentre) {
    const int16_t steps = StoreRounded(database::PriceSteps(value, priceUnit));
    return value < CentreFloor(priceUnit) ? int16_t{0}
                                          : (value > CentreCeiling(priceUnit) ? int16_t{32000} : steps);
  }
  if (FieldPriceLike(field)) return StoreRounded(database::PriceSteps(value, priceUnit));
  return StoreRounded(value * 10.0f);
}

inline void SignalRecord::Set(int field, float value, int priceUnit) {
  (*this)[field] = StoreField(field, value, priceUnit);
}

// The block of a share: shares 1 .. 16 are block 1, shares 17 .. 32 block 2, and so on.
int SignalBlock(int share);
// "\T\SIG" + the block number without sign or blanks + ".T": \T\SIG1.T .. \T\SIG8.T.
std::string SignalFileName(int block);
// The record base of a block, 7800 less 8320 times the block number, so that a share's record of a
// period is 520 times the share number, plus the base, plus the period.
int64_t SignalRecordBase(int block);
// The record of a share at a period in its block's file: 520 times one less than the share's place in
// its block (1..16), plus the period.
int64_t SignalRecordNo(int share, int period);

// A signal file opened for random access. Records are counted from 1; a record never written (or
// past the end of the file) reads as zeros; writing past the end extends the file. A missing file
// is created empty. Besides single records, a run of consecutive records can be read or written in
// one step. Closed on destruction.
class SignalFile {
 public:
  SignalFile(const platform::DataDir& dir, int block);
  // For reading only (several threads may read at once); a missing file reads as zeros and is
  // not created.
  SignalFile(const platform::DataDir& dir, int block, platform::RecordFile::ReadOnly);

  int Block() const { return block_; }
  int64_t RecordBase() const { return base_; }

  SignalRecord Read(int64_t record);
  void Write(int64_t record, const SignalRecord& r);
  // Records first .. first + out.size() - 1.
  void ReadRun(int64_t first, std::span<SignalRecord> out);
  void WriteRun(int64_t first, std::span<const SignalRecord> records);
  // The number of whole records the file holds, and records as they lie in the file (whole
  // records' bytes from record `first` on).
  int64_t RecordCount() const { return file_.RecordCount(); }
  bool Exists() const { return file_.Exists(); }
  void ReadStored(int64_t first, std::span<uint8_t> out) { file_.ReadRun(first, out); }

 private:
  platform::RecordFile file_;
  int block_;
  int64_t base_;
};

// The file channel of the signal files: at most one signal file open at a time. It knows the
// shares' price units (read when the channel is made, again on ReloadUnits).
class SignalChannel {
 public:
  explicit SignalChannel(const platform::DataDir& dir) : dir_(dir), units_(database::UnitTable::Load(dir)) {}

  int PriceUnit(int share) const { return units_.Of(share).price; }
  void ReloadUnits() { units_ = database::UnitTable::Load(dir_); }
  // The value of a field of share s's record (as SignalRecord::Value at the share's unit).
  float Value(int share, const SignalRecord& r, int field) const { return r.Value(field, PriceUnit(share)); }

  // The block whose file is open, 0 when none.
  int OpenBlock() const;
  SignalFile& File();
  void Close();

  // The record of a share (of the open block) at a period: 520 times the share number, plus the
  // block's base, plus the period.
  int64_t RecordNo(int share, int period) const;
  SignalRecord Read(int share, int period);
  void Write(int share, int period, const SignalRecord& r);
  // Read-modify-write of some fields: the record is read, the fields of `fields` (a list of field
  // numbers) are taken from `values` and the record is written back.
  void WriteFields(int share, int period, std::span<const int> fields, const SignalRecord& values);

 private:
  friend void OpenSignalFile(SignalChannel& channel, int block);
  const platform::DataDir& dir_;
  database::UnitTable units_;
  std::unique_ptr<SignalFile> file_;
};

// Closes the channel's file and opens the file of block b (created empty when missing).
void OpenSignalFile(SignalChannel& channel, int block);

// The signal records of one share, held in memory: read in one step, changed by the passes and
// written back in one step. Only the run of records from the first to the last one changed is
// written, so the file ends up exactly as writing each changed record on its own would leave it.
class ShareSignals {
 public:
  // record(p) for p = 1..520; record(0) is an empty record that is never written.
  SignalRecord& At(int period) { return records_[static_cast<size_t>(period)]; }
  const SignalRecord& At(int period) const { return records_[static_cast<size_t>(period)]; }
  // Marks a period's record as changed.
  void Touch(int period) {
    if (period < firstTouched_) firstTouched_ = period;
    if (period > lastTouched_) lastTouched_ = period;
  }
  void Touch(int first, int last) {
    if (first > last) return;
    Touch(first);
    Touch(last);
  }
  bool Touched() const { return firstTouched_ <= lastTouched_; }
  // The price unit of the share loaded (its channel's unit for it).
  int PriceUnit() const { return priceUnit_; }
  void SetPriceUnit(int unit) { priceUnit_ = unit; }

  // Reads share s's records from the channel's open file (at the share's unit there), or from a
  // file of the share's block with the share's price unit.
  void Load(SignalChannel& channel, int share);
  void Load(SignalFile& file, int share, int priceUnit);
  // Writes the changed run back.
  void Store(SignalChannel& channel, int share);

 private:
  friend class SignalFileImage;
  std::array<SignalRecord, kSignalPeriods + 1> records_{};
  int firstTouched_ = kSignalPeriods + 1;
  int lastTouched_ = 0;
  int priceUnit_ = 0;
};

// A signal file held whole in memory by a run that rewrites it (the signal generation): read once
// when made, its shares' records read from and stored into memory, and written whole through a
// temporary file and a rename (Save), so that the file on disk is only ever the old file or the new
// one. Records are placed and the file grows exactly as storing them in the file would. Loads of
// one share may run on other threads while another share of the block is stored.
class SignalFileImage {
 public:
  // The records of block b's file, read in one step (a missing file reads as empty). Bytes after
  // its last whole record or after a whole block's records, which no share's record reaches, are
  // not kept (a file rewritten ends with the block's last record filed).
  // `buffer` is memory to hold the image in (another image's, given back by TakeBuffer), so that a
  // run does not touch fresh memory for every file.
  SignalFileImage(const platform::DataDir& dir, int block, std::string buffer = {});
  int Block() const { return block_; }
  // Share s's records, as ShareSignals::Load reads them from the file.
  void Load(ShareSignals& records, int share, int priceUnit) const;
  // The changed run of share s's records, as ShareSignals::Store writes it.
  void Store(ShareSignals& records, int share);
  // Writes the file whole when its bytes changed or it did not exist (it is then made, empty if
  // nothing was stored); a file whose bytes stand is left as it is. `written` (when given) is called
  // once the image's bytes are no longer needed, before the file's sync: its memory may then be
  // taken back (TakeBuffer) while the sync goes on.
  void Save(const std::function<void()>& written = nullptr);
  // Whether Save has anything to write.
  bool Unsaved() const { return changed_; }
  // The image's memory, for another image, once it is saved and nothing more is loaded from it.
  std::string TakeBuffer() { return std::move(bytes_); }
  // The bytes the file is to hold.
  std::span<const uint8_t> Bytes() const { return {Data(), size_}; }

 private:
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(bytes_.data()); }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(bytes_.data()); }
  uint8_t* RunOf(int share) { return Data() + (SignalRecordNo(share, 1) - 1) * kSignalRecordLength; }
  const uint8_t* RunOf(int share) const { return Data() + (SignalRecordNo(share, 1) - 1) * kSignalRecordLength; }

  const platform::DataDir& dir_;
  int block_;
  std::string bytes_;  // at least a whole block, zeros past the file's end
  size_t size_ = 0;             // the file's length
  bool changed_ = false;
};

}  // namespace tlx::signals
