#include "graphs/beta.h"

#include <cmath>

#include "database/price_db.h"
#include "graphs/graph_labels.h"
#include "platform/data_dir.h"
#include "platform/number_format.h"
#include "core/tlx.h"

namespace tlx::graphs {

namespace {

constexpr int kPositions = 100;

// r(j) = v(j) / v(j - 1) - 1 for j = 2..100, where both values are above 0.
struct Returns {
  std::array<float, 101> r{};
  std::array<bool, 101> ok{};
};

Returns ReturnsOf(std::span<const float> v) {
  Returns out;
  for (int j = 2; j <= kPositions; ++j) {
    const auto i = static_cast<size_t>(j);
    if (v[i] > 0.0f && v[i - 1] > 0.0f) {
      out.r[i] = v[i] / v[i - 1] - 1.0f;
      out.ok[i] = std::isfinite(out.r[i]);
    }
  }
  return out;
}

// Sxy / Sxx over the steps where both returns exist.
bool Slope(const Returns& y, const Returns& x, float& beta) {
  float sy = 0.0f, sx = 0.0f;
  int count = 0;
  for (size_t j = 2; j <= kPositions; ++j) {
    if (!y.ok[j] || !x.ok[j]) continue;
    sy += y.r[j];
    sx += x.r[j];
    ++count;
  }
  if (count < 2) return false;
  const float my = sy / static_cast<float>(count);
  const float mx = sx / static_cast<float>(count);
  float sxy = 0.0f, sxx = 0.0f;
  for (size_t j = 2; j <= kPositions; ++j) {
    if (!y.ok[j] || !x.ok[j]) continue;
    sxy += (y.r[j] - my) * (x.r[j] - mx);
    sxx += (x.r[j] - mx) * (x.r[j] - mx);
  }
  if (!(sxx > 0.0f)) return false;
  beta = sxy / sxx;
  return std::isfinite(beta);
}

std::string Verdict(float beta, bool point) {
  std::string w = beta > 1.0f ? " Agressive" : " Defensive";
  if (point) w += ".";
  return w;
}

}  // namespace

Betas ComputeBetas(std::span<const float> p, std::span<const float> s, std::span<const float> f) {
  const Returns rp = ReturnsOf(p), rs = ReturnsOf(s), rf = ReturnsOf(f);
  Betas b;
  b.defined[0] = Slope(rp, rs, b.value[0]);
  b.defined[1] = Slope(rp, rf, b.value[1]);
  b.defined[2] = Slope(rs, rf, b.value[2]);
  for (size_t k = 0; k < 3; ++k) {
    if (!b.defined[k]) b.value[k] = 0.0f;
  }
  return b;
}

BetaSeries LoadBetaSeries(shell::Tlx& t, int share) {
  BetaSeries out;
  const int current = t.Period();
  const int sector = share >= 1 && share <= shell::kMaxShares ? static_cast<int>(t.ShareSectorNo[static_cast<size_t>(share)]) : 0;
  database::PriceFile prices(t.Dir());
  database::SectorFile sectors(t.Dir());
  for (int i = 1; i <= kPositions; ++i) {
    const int j = current - kPositions + i;
    if (j < 1 || j > shell::kMaxPeriods) continue;
    const auto c = static_cast<size_t>(i);
    out.p[c] = prices.ReadPrice(share, j);
    out.f[c] = prices.ReadPrice(1, j);
    if (sector >= 1 && sector <= 99) {
      const float v = sectors.ReadSectorValue(sector, j);
      out.s[c] = v < 1.0f ? 0.0f : v;
    }
  }
  return out;
}

void WriteBetaRecord(const platform::DataDir& dir, int share, const Betas& b) {
  platform::RecordFile file(dir.Resolve(kBetaFile), kBetaRecordLength);
  std::array<uint8_t, kBetaRecordLength> bytes{};
  for (size_t k = 0; k < 3; ++k) platform::PutFloat(bytes.data() + 4 * k, b.value[k]);
  file.Write(share, bytes);
}

std::string BetaBesideText(const Betas& b, int which) {
  const auto k = static_cast<size_t>(which);
  if (!b.defined[k]) return " Beta=  n/a";
  return " Beta= " + platform::FormatUsing("#.##", b.value[k]) + Verdict(b.value[k], false);
}

std::string BetaSectorText(const Betas& b) {
  if (!b.defined[0]) return "Beta v Sector  n/a";
  return "Beta v Sector" + platform::FormatUsing(" #.##", b.value[0]) + Verdict(b.value[0], true);
}

std::string BetaFtseText(const Betas& b) {
  if (!b.defined[1]) return "Beta v FTSE   n/a";
  return "Beta v FTSE " + platform::FormatUsing(" #.##", b.value[1]) + Verdict(b.value[1], true);
}

void BetaAnalysis(shell::Tlx& t) {
  const int n = t.ShareNo;
  if (n < 1 || n > shell::kMaxShares || t.ShareIndexCode[static_cast<size_t>(n)] == 0.0f) return;
  const BetaSeries series = LoadBetaSeries(t, n);
  const Betas b = ComputeBetas(series.p, series.s, series.f);
  for (size_t k = 0; k < 3; ++k) t.Beta(k) = b.value[k];
  WriteBetaRecord(t.Dir(), n, b);
  if (t.BetaForm() == 1.0f) {
    const int rows[] = {9, 17, 24};
    for (int k = 0; k < 3; ++k) GraphText(t, rows[k], 58, BetaBesideText(b, k));
    return;
  }
  auto& out = t.Out();
  const int fore = out.Fore(), back = out.Back();
  if (t.GraphMode() > 3.0f) out.Color(1, 11 & 7);
  GraphText(t, 20, 10, BetaSectorText(b));
  GraphText(t, 20, 45, BetaFtseText(b));
  out.Color(fore, back);
}

}  // namespace tlx::graphs
