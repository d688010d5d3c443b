#include "fundamentals/fundamental_analysis.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "core/params.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::fundamentals {

namespace {

// The analysis runs on the revision menu's screen colours.
constexpr shell::TextStyle kScreenStyle{14, 1};

// Both views point at string literals, so they stay valid for the whole run. Entry 0 of the table
// is blank, which lets parameter numbers 1..20 index it directly.
struct ParameterText {
  std::string_view name;
  std::string_view source;
};

// "\x9C" is the pound sign of the PC character set.
constexpr ParameterText kParameters[kParameterCount + 1] = {
    {"", ""},
    {" 1  HISTORIC P/E                 ", "CURRENT INDY"},
    {" 2  EPS HISTORIC (P)             ", "CURRENT INDY"},
    {" 3  MARKET CAP  (\x9CM)             ", "ESTIMATE DIRECTORY"},
    {" 4  MARK CAP PRICE  (P)          ", "ESTIMATE DIRECTORY"},
    {" 5  GROSS DIVIDEND  YIELD =DPS(P)", "CURRENT INDY"},
    {" 6  EARNINGS (\x9CM)                ", "CURRENT INDY"},
    {" 7  DIVIDENDS (\x9CM)               ", "CURRENT INDY"},
    {" 8  DIVIDEND COVER               ", "CURRENT INDY"},
    {" 9  EPS93 (YEAR 1)  (P)          ", "ESTIMATE DIRECTORY"},
    {" 10 EPS94 (YEAR 2)  (P)          ", "ESTIMATE DIRECTORY"},
    {" 11 PROSPECTIVE PE  RATIO        ", "ESTIMATE DIRECTORY"},
    {" 12 EARNINGS (%)    GROWTH       ", "ESTIMATE DIRECTORY"},
    {" 13 1 YEAR PEG                   ", "ESTIMATE DIRECTORY"},
    {" 14 2 YEAR P/E                   ", "ESTIMATE DIRECTORY"},
    {" 15 2 YR EARNINGS(%) GROWTH      ", "ESTIMATE DIRECTORY"},
    {" 16 2 YR PEG                     ", "ESTIMATE DIRECTORY"},
    {" 17 NAV PER SHARE   (P)          ", "SHARE FINDER"},
    {" 18 GEARING (%)                  ", "SHARE FINDER"},
    {" 19 PRICE (P)                    ", "SHARE FINDER"},
    {" 20 NO OF SHARES (M)             ", "SHARE FINDER"},
};

// Starts at 1 because entry 0 is empty. ShareList cuts its column titles out of these names by
// fixed position, and the tables rely on equal widths to line up, so a name of another length
// stops the build.
constexpr bool AllNamesAre33Wide() {
  for (int k = 1; k <= kParameterCount; ++k) {
    if (kParameters[k].name.size() != 33) return false;
  }
  return true;
}
static_assert(AllNamesAre33Wide());

// The ten columns of the share lists.
constexpr int kListColumns[] = {1, 2, 11, 9, 12, 13, 14, 10, 15, 16};

// The limits of StoredValue and PegOrder. Because the lowest PEG listed is above 0, a key of 0 can
// stand for "not in the list" and for "already taken".
constexpr float kLargestStored = 999999.0f;
constexpr float kSmallestStored = 0.01f;
constexpr float kLowestPeg = 0.1f;
constexpr float kHighestPeg = 9999.0f;

// a / b, or 0 when b is 0.
float Divide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

void DeriveP2(std::span<float> p, float price) { p[2] = p[1] > 0.0f ? price / p[1] : 0.0f; }
// P3 is in millions of pounds and P4 in pence, hence the factor 100: P3 = 500 and P4 = 250 give
// 200 million shares.
void DeriveP20(std::span<float> p) { p[20] = p[4] > 0.0f ? p[3] / p[4] * 100.0f : 0.0f; }
void DeriveP6P7(std::span<float> p) {
  // Pence per share times millions of shares is millions of pence, so dividing by 100 gives
  // millions of pounds: P2 = 20 and P20 = 200 give 40. Both P2 and P20 must be up to date before
  // this.
  p[6] = p[2] * p[20] / 100.0f;
  p[7] = p[5] * p[20] / 100.0f;
}
// P8, P11..P16.
void DeriveCoverAndRatios(std::span<float> p, float price) {
  // Needs P6 and P7 from DeriveP6P7; with no dividends the cover reads 0.
  p[8] = Divide(p[6], p[7]);
  p[11] = Divide(price, p[9]);
  // Growth is measured from P2: P2 = 20 and P9 = 25 give 25 %. At a price of 250, P11 is 10 and
  // the PEG in P13 is 10 / 25 = 0.4. Falling earnings make P12 and so P13 negative, and P2 = 0
  // makes both 0. P14 to P16 repeat this for the second year with P10.
  p[12] = Divide(p[9] - p[2], p[2]) * 100.0f;
  p[13] = Divide(p[11], p[12]);
  p[14] = Divide(price, p[10]);
  p[15] = Divide(p[10] - p[2], p[2]) * 100.0f;
  p[16] = Divide(p[14], p[15]);
}


constexpr std::string_view kOutOfRange = "Value out of range. Try Again.";

bool AllFinite(std::span<const float> p) {
  for (int k = 1; k <= kParameterCount; ++k) {
    if (!std::isfinite(p[static_cast<size_t>(k)])) return false;
  }
  return true;
}

// Whether the values entered so far (P1..Pk of the input routine; the later ones not yet entered,
// so 0) derive only finite values.
bool InputDerivesFinite(std::span<const float> p, float price, int k) {
  Parameters trial{};
  for (int j = 1; j <= kParameterCount; ++j) {
    trial[static_cast<size_t>(j)] = j > k && IsEnteredParameter(j) ? 0.0f : p[static_cast<size_t>(j)];
  }
  FullDerivation(trial, price);
  return AllFinite(trial);
}

// Whether parameter k corrected in `p` derives only finite values, with the refresh derivation that
// follows the correction.
bool CorrectionDerivesFinite(std::span<const float> p, float price, int k) {
  Parameters trial{};
  std::copy(p.begin(), p.begin() + kParameterCount + 1, trial.begin());
  CorrectionDerivation(trial, price, k);
  RefreshDerivation(trial, price);
  return AllFinite(trial);
}

// Asks a share number at (row, col) until it is 0..128.
int AskShareNo(shell::Tlx& t, int row, int col, std::string_view prompt) {
  // The answer is rounded before the range test, so the caller gets either 0, which ends its loop,
  // or a share number within the limit.
  for (;;) {
    shell::ClearPromptAt(t, row, col);
    int n = platform::WholeNumber(platform::InputNumber(t.Out(), t.Keys(), prompt, false));
    if (n >= 0 && n <= shell::kMaxShares) return n;
  }
}

void ListShares(shell::Tlx& t) {
  t.ListCount = t.Shares();
  t.ListMode = shell::ListMode::kShares;  // suppressed shares left out
  database::ShowShareNames(t, kScreenStyle);
}

// The files of the routine, open while it runs.
class Session {
 public:
  // Holds a reference to `t`, so the session must not outlive it.
  explicit Session(shell::Tlx& t) : t_(t), prices_(t.Dir()), file_(t.Dir()) {}

  // The share's price at the current period in whole pence; 0 without a current period.
  float Price(int share) {
    // Periods count from 1, so without one the price file is not read at all. Callers then work
    // with a price of 0, which makes the ratios P11 and P14 0 too.
    if (t_.Period() < 1) return 0.0f;
    return static_cast<float>(platform::RoundHalfEven(prices_.ReadPrice(share, t_.Period())));
  }

  // A view, not a copy: callers take it once and see the new values after each RefreshShare. It
  // has 21 elements so that Pk is at index k.
  std::span<float> Working() { return std::span<float>(t_.PriceSeries).first(kParameterCount + 1); }

  // Reads record n, refreshes it with the current price (running `correct` between the refresh of
  // P1 and the refresh derivation) and writes it back.
  void RefreshShare(int n, const std::function<void(float price)>& correct = {}) {
    auto p = Working();
    file_.Read(n, p);
    float price = Price(n);
    // Comes before `correct`, so the dialogue starts from checked values and a P1 that fits
    // today's price. The ratios are derived after it, so they take in whatever was corrected, and
    // only then is the record written.
    RefreshStored(p, price);
    if (correct) correct(price);
    RefreshDerivation(p, price);
    file_.Write(n, p);
  }

  void Write(int n) { file_.Write(n, Working()); }

 private:
  shell::Tlx& t_;
  database::PriceFile prices_;
  FundamentalsFile file_;
};

// The input routine (RevisionChoice 6).
void InputRoutine(shell::Tlx& t, Session& s) {
  auto& out = t.Out();
  auto p = s.Working();
  for (;;) {
    out.Cls();
    out.Locate(2, 20);
    out.Line("Fundamental Analysis Share Input Routine");
    ListShares(t);
    int n = AskShareNo(t, 24, 10, "What Share No (0 to finish) ? ");
    if (n == 0) return;

    t.ShareNo = n;
    database::ReadShareRecord(t);
    out.Cls();
    out.Locate(2, 30);
    out.Num(static_cast<float>(n)).Line(t.ShareName);
    out.NewLine();
    const float price = s.Price(n);
    // A new record from the typed values only (nothing left from an earlier share takes part).
    std::fill(p.begin(), p.end(), 0.0f);
    p[19] = price;
    for (int k = 1; k <= kParameterCount; ++k) {
      if (IsEnteredParameter(k)) {
        // A value that would make a derived value overflow (no finite number) is asked again.
        for (;;) {
          out.Text(ParameterName(k)).Text("  ").Text(ParameterSource(k)).Tab(60);
          p[static_cast<size_t>(k)] = platform::InputNumber(out, t.Keys(), " ? ", false);
          if (InputDerivesFinite(p, price, k)) break;
          out.Line(kOutOfRange);
        }
      } else if (k < 19) {
        FullDerivation(p, price);
      }
      out.Text(ParameterName(k)).Tab(50).Num(p[static_cast<size_t>(k)]).NewLine();
    }
    s.Write(n);

    out.Cls();
    out.Locate(2, 20);
    out.Text("Fundamental Analysis Data for ").Num(static_cast<float>(n)).Line(t.ShareName);
    out.NewLine();
    for (int k = 1; k <= kParameterCount; ++k) {
      out.Text(ParameterName(k)).Zone().Tab(50).Num(p[static_cast<size_t>(k)]).NewLine();
    }
    t.Keys().WaitAny();
  }
}

// Single share screen display (menu choice 1) or print (choice 2).
void SingleShare(shell::Tlx& t, Session& s, bool print) {
  auto& out = t.Out();
  auto& lpt = t.Lpt();
  auto p = s.Working();
  if (print) shell::PrinterPrompt(t, kScreenStyle);
  for (;;) {
    out.Cls();
    out.Locate(2, 20);
    out.Line("Fundamental Analysis");
    if (print) {
      lpt.NewLine();
      lpt.Tab(40).Line("Fundamental Analysis");
      lpt.NewLine();
    }
    ListShares(t);
    int n = AskShareNo(t, 24, 10, "What Share No to Review (0 to finish) ? ");
    if (n == 0) return;

    t.ShareNo = n;
    database::ReadShareRecord(t);
    out.Cls();
    out.Locate(2, 30);
    out.Num(static_cast<float>(n)).Line(t.ShareName);
    if (print) lpt.Num(static_cast<float>(n)).Line(t.ShareName);
    s.RefreshShare(n);
    for (int k = 1; k <= kParameterCount; ++k) {
      float v = p[static_cast<size_t>(k)];
      out.Text(ParameterName(k)).Tab(50).Using("#####.#", v).NewLine();
      if (print) lpt.Text(ParameterName(k)).Tab(50).Using("#####.#", v).NewLine();
    }
    t.Keys().WaitAny();
  }
}

// "Correct a Parameter" (menu choice 5).
void CorrectParameters(shell::Tlx& t, Session& s) {
  auto& out = t.Out();
  auto p = s.Working();
  ListShares(t);
  float w = platform::InputNumber(out, t.Keys(), "Which Share (0 for all) ? ", false);
  for (int n = 1; n <= t.Shares() && n <= shell::kMaxShares; ++n) {
    if (!(w == 0.0f || w == static_cast<float>(n)) || database::IsSuppressed(t, n)) continue;
    t.ShareNo = n;
    database::ReadShareRecord(t);
    s.RefreshShare(n, [&](float price) {
      for (;;) {
        out.Cls();
        out.Num(static_cast<float>(n)).Line(t.ShareName);
        out.NewLine();
        out.NewLine();
        for (int k = 1; k <= kParameterCount; ++k) {
          out.Text(ParameterName(k)).Zone().Num(p[static_cast<size_t>(k)]).NewLine();
        }
        int k = 0;
        for (;;) {
          shell::ClearPromptAt(t, 2, 1);
          k = platform::WholeNumber(platform::InputNumber(
              out, t.Keys(), "What Parameter (1,2,3,4,5,9,10,17,18 only,0 to quit) ? ", false));
          if (k >= 0 && k <= kParameterCount) break;
        }
        if (k == 0) return;
        const float before = p[static_cast<size_t>(k)];
        for (;;) {
          shell::ClearPromptAt(t, k + 3, 60);
          p[static_cast<size_t>(k)] = platform::InputNumber(out, t.Keys(), "New Value ? ", false);
          if (CorrectionDerivesFinite(p, price, k)) break;
          // A value that would make a derived value overflow is refused and asked again.
          p[static_cast<size_t>(k)] = before;
          shell::ClearPromptAt(t, 24, 1);
          out.Text(kOutOfRange);
        }
        shell::ClearPromptAt(t, 24, 1);
        CorrectionDerivation(p, price, k);
      }
    });
  }
}

// The share lists of menu choice `c`: 3 in share-number order, otherwise in PEG order; printed for 3 and 4.
void ShareList(shell::Tlx& t, Session& s, float c) {
  auto& out = t.Out();
  auto& lpt = t.Lpt();
  auto p = s.Working();
  const bool print = c == 3.0f || c == 4.0f;
  const int shares = std::min(t.Shares(), shell::kMaxShares);

  if (print) {
    shell::PrinterPrompt(t, kScreenStyle);
    lpt.NewLine();
    lpt.Tab(30);
  }
  for (int k : kListColumns) {
    std::string_view title = ParameterName(k).substr(4, 16);
    out.Text(title);
    if (print) lpt.Text(title);
  }
  out.NewLine().NewLine().NewLine();
  if (print) lpt.NewLine().NewLine().NewLine();

  auto line = [&](int n) {
    t.ShareNo = n;
    database::ReadShareRecord(t);
    s.RefreshShare(n);
    out.Num(static_cast<float>(n)).Text(t.ShareName);
    if (print) lpt.Num(static_cast<float>(n)).Text(t.ShareName).Tab(30);
    for (int k : kListColumns) {
      float v = p[static_cast<size_t>(k)];
      out.Using("#####.#", v);
      if (print) lpt.Using("#####.#         ", v);
    }
    out.NewLine();
    if (print) lpt.NewLine();
  };

  if (c == 3.0f) {
    for (int n = 1; n <= shares; ++n) {
      t.ShareNo = n;
      database::ReadShareRecord(t);
      if (!database::IsSuppressed(t, n)) line(n);
    }
    return;
  }

  std::vector<float> keys(static_cast<size_t>(shares) + 1, 0.0f);
  for (int n = 1; n <= shares; ++n) {
    t.ShareNo = n;
    database::ReadShareRecord(t);
    s.RefreshShare(n);
    if (!database::IsSuppressed(t, n)) keys[static_cast<size_t>(n)] = PegKey(p[13]);
  }
  for (int n : PegOrder(keys)) line(n);
}

// The analysis menu (RevisionChoice 7).
void AnalysisMenu(shell::Tlx& t, Session& s) {
  auto& out = t.Out();
  for (;;) {
    out.Cls();
    out.Locate(10, 10);
    out.Line("Choose Analysis Type");
    out.Line("Finish                               0");
    out.Line("Single Share Screen Display          1");
    out.Line("Single Share Print                   2");
    out.Line("Print All Shares in No Order         3");
    out.Line("Print All Shares in PEG Order        4");
    out.Line("Correct a Parameter                  5");
    out.NewLine();
    float c = platform::InputNumber(out, t.Keys(), "Make Menu Selection ? ", false);
    out.Cls();
    if (c == 0.0f) return;
    if (c == 1.0f || c == 2.0f) {
      SingleShare(t, s, c == 2.0f);
    } else if (c == 5.0f) {
      CorrectParameters(t, s);
    } else {
      ShareList(t, s, c);
    }
  }
}

}  // namespace

// A number out of range gives the nearest entry: below 1 the blank entry 0, above 20 that of
// parameter 20.
std::string_view ParameterName(int k) { return kParameters[std::clamp(k, 0, kParameterCount)].name; }
std::string_view ParameterSource(int k) { return kParameters[std::clamp(k, 0, kParameterCount)].source; }

bool IsEnteredParameter(int k) {
  switch (k) {
    case 1: case 3: case 4: case 5: case 9: case 10: case 17: case 18: return true;
    default: return false;
  }
}

void EncodeRecord(std::span<const float> p, uint8_t* bytes) {
  // Index 0 is not stored: P1 starts at byte 0 and P20 fills bytes 76 to 79, so `bytes` needs room
  // for 80 and `p` for 21 values.
  for (int k = 1; k <= kParameterCount; ++k) platform::PutFloat(bytes + 4 * (k - 1), p[static_cast<size_t>(k)]);
}

void DecodeRecord(const uint8_t* bytes, std::span<float> p) {
  for (int k = 1; k <= kParameterCount; ++k) p[static_cast<size_t>(k)] = platform::GetFloat(bytes + 4 * (k - 1));
}

FundamentalsFile::FundamentalsFile(const platform::DataDir& dir)
    : file_(dir.Resolve(kFundamentalsFile), kFundamentalsRecordLength) {}

void FundamentalsFile::Read(int share, std::span<float> p) {
  // Starts as zeros, so bytes that the read leaves untouched decode as 0. The reading rule is not
  // applied here but in RefreshStored.
  std::array<uint8_t, kFundamentalsRecordLength> buf{};
  file_.Read(share, buf);
  DecodeRecord(buf.data(), p);
}

void FundamentalsFile::Write(int share, std::span<const float> p) {
  std::array<uint8_t, kFundamentalsRecordLength> buf{};
  EncodeRecord(p, buf.data());
  file_.Write(share, buf);
}

float StoredValue(float v) {
  // Written so that a value that is no number (NaN) fails the range test too and reads as 0: a stored
  // NaN would otherwise pass every later comparison and spread into every value derived from it.
  if (!(v >= -kLargestStored && v <= kLargestStored)) return 0.0f;
  // The limits themselves are kept: 0.01 stays, 0.005 becomes 0. Otherwise a tiny divisor could
  // blow up a ratio; 250 / 0.004 would be 62500.
  if (v > -kSmallestStored && v < kSmallestStored) return 0.0f;
  return v;
}

void FullDerivation(std::span<float> p, float price) {
  // P2 and P20 come first because P6 and P7 are products of them, and the cover in turn divides P6
  // by P7.
  DeriveP2(p, price);
  DeriveP20(p);
  DeriveP6P7(p);
  DeriveCoverAndRatios(p, price);
}

void RefreshDerivation(std::span<float> p, float price) { DeriveCoverAndRatios(p, price); }

void CorrectionDerivation(std::span<float> p, float price, int k) {
  switch (k) {
    case 1:
      FullDerivation(p, price);
      break;
    case 2:
      // P2 is the given value here, so P1 follows from it. FullDerivation would work the other way
      // and overwrite the corrected P2 from the old P1.
      if (p[2] > 0.0f) p[1] = price / p[2];
      DeriveP6P7(p);
      DeriveCoverAndRatios(p, price);
      break;
    case 3:
    case 4:
      // Unlike DeriveP20 this keeps the old P20 when P4 is not above 0. P8 is not touched for k =
      // 3, 4 or 5; it follows when RefreshShare derives the ratios after the dialogue.
      if (p[4] > 0.0f) p[20] = p[3] / p[4] * 100.0f;
      DeriveP6P7(p);
      break;
    case 5:
      DeriveP6P7(p);
      break;
    default:
      break;
  }
}

void RefreshStored(std::span<float> p, float price) {
  for (int k = 1; k <= kParameterCount; ++k) p[static_cast<size_t>(k)] = StoredValue(p[static_cast<size_t>(k)]);
  p[19] = price;
  // Between visits the earnings per share stay fixed and the P/E moves with the price: with P2 =
  // 20, a price rising from 250 to 300 takes P1 from 12.5 to 15. Runs after the reading rule, so
  // an unusable P2 has become 0 and leaves P1 alone.
  if (p[2] > 0.0f) p[1] = price / p[2];
}

float PegKey(float p13) { return p13 < 0.0f ? 0.0f : p13; }

std::vector<int> PegOrder(std::span<const float> keys) {
  std::vector<float> left(keys.begin(), keys.end());
  std::vector<int> order;
  for (;;) {
    int pick = 0;
    float best = kHighestPeg;
    for (size_t n = 1; n < left.size(); ++n) {
      // The `<=` lets a later share win a tie and admits a key of exactly 9999. Keys 0.5, 0.3, 0.3
      // for shares 1 to 3 give the order 3, 2, 1.
      if (left[n] >= kLowestPeg && left[n] <= best) {
        best = left[n];
        pick = static_cast<int>(n);
      }
    }
    if (pick == 0) return order;
    order.push_back(pick);
    // Takes the share out of the next search, so each pass uses up one key and the loop ends when
    // none in range is left.
    left[static_cast<size_t>(pick)] = 0.0f;
  }
}

void RunFundamentalAnalysis(shell::Tlx& t, int revisionChoice) {
  // Must be set before either routine runs, because ListShares hands it on as the list mode.
  t.RevisionChoice = revisionChoice;
  shell::LoadParams(t);
  Session s(t);
  t.ListCount = t.Shares();
  if (revisionChoice == 7) {
    AnalysisMenu(t, s);
  } else {
    InputRoutine(t, s);
  }
}

}  // namespace tlx::fundamentals
