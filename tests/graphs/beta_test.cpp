#include "graphs/beta.h"

#include <gtest/gtest.h>

#include <cmath>

#include "histgraph/graph_test_system.h"
#include "support/file_bytes.h"

namespace tlx::graphs {
namespace {

// A wandering index series from `start`.
std::array<float, 101> Wander(float start) {
  std::array<float, 101> v{};
  v[1] = start;
  for (size_t j = 2; j <= 100; ++j) v[j] = v[j - 1] * (1.0f + 0.01f * static_cast<float>((j * 37) % 11) - 0.05f);
  return v;
}

TEST(Betas, AShareMovingExactlyWithItsSectorHasBetaOneAndIsDefensive) {
  const std::array<float, 101> s = Wander(500.0f);
  std::array<float, 101> p{};
  for (size_t j = 1; j <= 100; ++j) p[j] = 2.0f * s[j];
  const Betas b = ComputeBetas(p, s, Wander(3000.0f));
  ASSERT_TRUE(b.defined[0]);
  EXPECT_FLOAT_EQ(b.value[0], 1.0f);
  EXPECT_EQ(BetaBesideText(b, 0), " Beta= 1.00 Defensive");
  EXPECT_EQ(BetaSectorText(b), "Beta v Sector 1.00 Defensive.");
}

TEST(Betas, ABetaOfOnePointTwoIsAggressiveInBothForms) {
  const std::array<float, 101> f = Wander(3000.0f);
  std::array<float, 101> p{};
  p[1] = 100.0f;
  for (size_t j = 2; j <= 100; ++j) p[j] = p[j - 1] * (1.0f + 1.2f * (f[j] / f[j - 1] - 1.0f));
  const Betas b = ComputeBetas(p, Wander(400.0f), f);
  ASSERT_TRUE(b.defined[1]);
  EXPECT_NEAR(b.value[1], 1.2f, 1e-3);
  EXPECT_EQ(BetaFtseText(b), "Beta v FTSE  1.20 Agressive.");
  EXPECT_EQ(BetaBesideText(b, 1), " Beta= 1.20 Agressive");
}

TEST(Betas, ZeroDivisorsAndConstantSeriesGiveNoBetaAndNothingNonFinite) {
  const std::array<float, 101> f = Wander(3000.0f);
  std::array<float, 101> flat{};
  flat.fill(250.0f);
  std::array<float, 101> p = Wander(100.0f);
  p[50] = 0.0f;  // a missing price: the returns into and out of period 50 are left out
  const Betas b = ComputeBetas(p, flat, f);
  EXPECT_FALSE(b.defined[0]);  // the sector never moves: Sxx = 0
  EXPECT_EQ(b.value[0], 0.0f);
  EXPECT_TRUE(b.defined[1]);
  EXPECT_TRUE(std::isfinite(b.value[1]));
  EXPECT_TRUE(b.defined[2]);  // a flat sector against a moving FTSE: beta 0
  EXPECT_EQ(b.value[2], 0.0f);
  EXPECT_EQ(BetaBesideText(b, 0), " Beta=  n/a");
  EXPECT_EQ(BetaSectorText(b), "Beta v Sector  n/a");
  // Nothing on file at all.
  const Betas none = ComputeBetas(std::array<float, 101>{}, std::array<float, 101>{}, std::array<float, 101>{});
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_FALSE(none.defined[k]);
    EXPECT_EQ(none.value[k], 0.0f);
  }
}

class BetaFileTest : public histgraph::testing::GraphTest {};

TEST_F(BetaFileTest, Record17HoldsTheBetasOfShare17AndASuppressedShareIsLeftOut) {
  MakeSystem(20, 120, [](int s, int p) -> int16_t {
    return static_cast<int16_t>(1000 + s * 10 + (p * (s + 3)) % 97);
  });
  for (int p = 1; p <= 120; ++p) {
    for (int k = 1; k <= 5; ++k) SetSector(k, p, static_cast<float>(300 + (p * (k + 7)) % 53));
  }
  t.ShareNo = 17;
  t.SysParam[34] = 2;
  BetaAnalysis(t);
  const std::string bytes = tlx::testing::FileBytes(t.Dir().Resolve(kBetaFile));
  ASSERT_EQ(bytes.size(), 17u * kBetaRecordLength);
  for (size_t k = 0; k < 3; ++k) {
    const float stored = platform::GetFloat(reinterpret_cast<const uint8_t*>(bytes.data()) + 16 * 12 + 4 * k);
    EXPECT_EQ(stored, t.SysParam[31 + k]) << "beta " << k;
    EXPECT_NE(stored, 0.0f) << "beta " << k;
  }
  EXPECT_NE(Row(19).find("Beta v Sector"), std::string::npos);
  EXPECT_NE(Row(19).find("Beta v FTSE "), std::string::npos);

  t.ShareIndexCode[18] = 0;
  t.ShareNo = 18;
  BetaAnalysis(t);
  EXPECT_EQ(tlx::testing::FileBytes(t.Dir().Resolve(kBetaFile)).size(), 17u * kBetaRecordLength);
}

}  // namespace
}  // namespace tlx::graphs
