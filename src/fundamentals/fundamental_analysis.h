// The fundamental analysis (reached from the revision menu): a table of 20 fundamental parameters
// per share in namfUN.T, partly typed in and partly derived from the typed values and the share's
// current price; its input routine, single-share displays and prints, the lists of all shares in
// share-number or one-year PEG order, and the correction of single parameters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/data_dir.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::fundamentals {

inline constexpr const char* kFundamentalsFile = "\\T\\namfUN.T ";
inline constexpr size_t kFundamentalsRecordLength = 80;
inline constexpr int kParameterCount = 20;

// Working values P1..P20 at indices 1..20 (index 0 unused), as held in PriceSeries(1..20).
using Parameters = std::array<float, kParameterCount + 1>;

// The parameter's name as shown (33 characters, a leading blank included) and the publication to
// consult for it; k = 1..20.
std::string_view ParameterName(int k);
std::string_view ParameterSource(int k);
// Whether parameter k is typed in by the input routine (1, 3, 4, 5, 9, 10, 17, 18).
bool IsEnteredParameter(int k);

// A record of namfUN.T: P1..P20 as little-endian IEEE singles, Pk at byte 4 x (k - 1).
void EncodeRecord(std::span<const float> p, uint8_t* bytes);
void DecodeRecord(const uint8_t* bytes, std::span<float> p);

// namfUN.T opened for random access (created when missing). Values are read as stored.
class FundamentalsFile {
 public:
  explicit FundamentalsFile(const platform::DataDir& dir);
  void Read(int share, std::span<float> p);
  void Write(int share, std::span<const float> p);

 private:
  platform::RecordFile file_;
};

// The reading rule for stored values: a value outside -999999..999999 (a value that is no number
// at all included) or strictly between -0.01 and 0.01 becomes 0.
float StoredValue(float v);

// The derivations on P1..P20 (`p` holds indices 0..20) with the share's price in whole pence. Every
// division gives 0 when its divisor is 0; P2 is derived only when P1 > 0 and P20 only when P4 > 0
// (otherwise 0).
// Full derivation: P2, P20, P6, P7, P8, P11, P12, P13, P14, P15, P16, in this order.
void FullDerivation(std::span<float> p, float price);
// Refresh derivation: P8, P11, P12, P13, P14, P15, P16, in this order.
void RefreshDerivation(std::span<float> p, float price);
// The derivations that follow a corrected parameter k in "Correct a Parameter": k = 1 the full
// derivation; k = 2 P1 := price / P2 when P2 > 0, then P6, P7, P8, P11..P16; k = 3 or 4 P20 when
// P4 > 0; k = 3, 4 or 5 then P6 and P7. Nothing for the other parameters.
void CorrectionDerivation(std::span<float> p, float price, int k);
// A refresh of a stored record before the correction dialogue: the reading rule on every value,
// P19 := price, and P1 := price / P2 when P2 > 0.
void RefreshStored(std::span<float> p, float price);

// The PEG sort key of a share: its P13, or 0 when P13 is negative.
float PegKey(float p13);
// The order of the PEG list from keys indexed 1..N (index 0 unused; a share left out of the list,
// such as a suppressed one, has key 0): repeatedly the share with the smallest key in 0.1..9999,
// the higher share number on equal keys. Keys below 0.1 or above 9999 are left out.
std::vector<int> PegOrder(std::span<const float> keys);

// The fundamental analysis from the revision menu: RevisionChoice 7 the analysis menu, any other
// value (6) the input routine. Returns when the user finishes.
//
// Choices of this routine:
// - Share numbers typed are rounded to whole numbers (halves to even); a number outside 0..128 names
//   no record and is asked again. A number of a share not on file is treated as any other record.
// - Without a current period (slot 2 below 1) there is no price on file: the price is 0.
// - "Correct a Parameter" refuses a parameter number outside 1..20 and asks again; after each
//   correction the share's table is shown again with the new value.
// - Single-share and list prints give the once-per-run printer reminder before the first line.
void RunFundamentalAnalysis(shell::Tlx& t, int revisionChoice);

}  // namespace tlx::fundamentals
