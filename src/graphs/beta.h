// The beta analysis: how strongly a share moves with its sector and with the FTSE 100, and its sector
// with the FTSE 100 - three least-squares slopes of period returns over the last 100 periods, kept per
// share in \T\BETA.T (12-byte records of three little-endian singles: against the sector, against the
// FTSE 100, sector against the FTSE 100) and shown beside the relative-price graph or on one line.
//
// The betas always come from 100 periods, one per point, read from the price and sector files by
// the analysis itself, whatever window the graph that asks for them shows: a widened fifty-period
// window would make every second return 0.
//
// A beta that cannot be computed - fewer than two returns on file, a constant x series (Sxx = 0) - is
// stored as 0 and shown as "n/a" without a verdict. A return whose divisor is 0 (no price, no index
// value, a period before the first) is left out of the sums of every pair it belongs to.
#pragma once

#include <array>
#include <span>
#include <string>

namespace tlx::platform {
class DataDir;
}
namespace tlx::shell {
struct Tlx;
}

namespace tlx::graphs {

inline constexpr const char* kBetaFile = "\\T\\BETA.T";
inline constexpr size_t kBetaRecordLength = 12;

struct Betas {
  // Against the sector, against the FTSE 100, the sector against the FTSE 100.
  std::array<float, 3> value{};
  std::array<bool, 3> defined{};
};

// The betas of the series P, S and F at positions 1..100 (position 0 unused; 0 = no value).
Betas ComputeBetas(std::span<const float> p, std::span<const float> s, std::span<const float> f);

// The share's prices, its sector's index values and the FTSE 100 of periods current - 99 .. current
// at positions 1..100 (0 where there is no value).
struct BetaSeries {
  std::array<float, 101> p{};
  std::array<float, 101> s{};
  std::array<float, 101> f{};
};
BetaSeries LoadBetaSeries(shell::Tlx& t, int share);

void WriteBetaRecord(const platform::DataDir& dir, int share, const Betas& b);

// The texts of both display forms.
// Beside the relative-price graph: " Beta= " + "#.##" + " Agressive" / " Defensive".
std::string BetaBesideText(const Betas& b, int which);
// The one-line form's two halves: "Beta v Sector" and "Beta v FTSE " with " #.##" and " Agressive." /
// " Defensive.".
std::string BetaSectorText(const Betas& b);
std::string BetaFtseText(const Betas& b);

// The analysis of share ShareNo: a suppressed share (index code 0) is left out; otherwise the betas
// go into slots 31..33 and record ShareNo of BETA.T and are shown in the form slot 34 asks for (1:
// rows 9, 17, 24 at column 58 beside the relative-price graph; otherwise the one line at row 20).
void BetaAnalysis(shell::Tlx& t);

}  // namespace tlx::graphs
