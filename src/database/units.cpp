#include "database/units.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/locations.h"
#include "platform/rounding.h"

namespace tlx::database {

namespace {
// Location reported by the error handler for a units file that cannot be read.
constexpr int kLocUnitFile = platform::Location::kUnitFile;

bool ParseInt(std::string_view& rest, int& out) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
  if (ec != std::errc() || ptr == rest.data()) return false;
  rest.remove_prefix(static_cast<size_t>(ptr - rest.data()));
  return true;
}
}  // namespace

int16_t StoredSteps(float steps, int location) { return platform::ToInt16(steps, location); }

bool PriceFits(float price, int unit) { return platform::FitsInt16(PriceSteps(price, unit)); }
bool CountFits(float value, int unit) { return platform::FitsInt16(CountSteps(value, unit)); }

int FittingPriceUnit(float price, int from) {
  for (int u = std::max(from, 0); u <= kCoarsestPriceUnit; ++u) {
    if (PriceFits(price, u)) return u;
  }
  return -1;
}

int FittingCountUnit(float value, int from) {
  for (int u = std::max(from, 0); u <= kCoarsestCountUnit; ++u) {
    if (CountFits(value, u)) return u;
  }
  return -1;
}

int16_t RescaledSteps(int16_t stored, int steps) {
  int32_t v = stored;
  for (int i = 0; i < steps; ++i) {
    int32_t q = v / 10;
    int32_t r = v % 10;  // same sign as v
    if (r > 5 || (r == 5 && (q % 2 != 0))) ++q;
    if (r < -5 || (r == -5 && (q % 2 != 0))) --q;
    v = q;
  }
  return static_cast<int16_t>(v);
}

int64_t DivideHalfEven(int64_t num, int64_t den) {
  int64_t q = num / den;
  int64_t r = num % den;  // same sign as num
  if (r < 0) {
    r += den;
    --q;
  }
  // Now num = q x den + r with 0 <= r < den.
  if (2 * r > den || (2 * r == den && q % 2 != 0)) ++q;
  return q;
}

int FinestUnitOfTenths(int64_t tenths) {
  for (int u = 0; u <= kCoarsestPriceUnit; ++u) {
    const int64_t steps = DivideHalfEven(tenths, PriceStepFactor(u));
    if (steps >= -32768 && steps <= 32767) return u;
  }
  return -1;
}

int FinestUnitOfCount(int64_t value) {
  int64_t step = 1;
  for (int u = 0; u <= kCoarsestCountUnit; ++u, step *= 10) {
    if (value % step != 0) return -1;
    if (value / step >= -32768 && value / step <= 32767) return u;
  }
  return -1;
}

std::string PriceUnitName(int unit) {
  switch (unit) {
    case 0: return "0.1p";
    case 1: return "1p";
    default: return "10p";
  }
}

std::string CountUnitName(int unit) { return std::to_string(static_cast<int>(CountStep(unit))); }

const ShareUnits& UnitTable::Of(int share) const {
  static const ShareUnits kFinest{};
  if (share < 1 || share > 128) return kFinest;
  return units_[static_cast<size_t>(share)];
}

void UnitTable::Set(int share, const ShareUnits& units) {
  if (share < 1 || share > 128) return;
  units_[static_cast<size_t>(share)] = units;
}

bool UnitTable::AllFinest() const {
  for (const auto& u : units_) {
    if (!u.Finest()) return false;
  }
  return true;
}

std::string UnitTable::Text() const {
  std::string text;
  for (int s = 1; s <= 128; ++s) {
    const ShareUnits& u = units_[static_cast<size_t>(s)];
    if (u.Finest()) continue;
    text += std::to_string(s) + " " + std::to_string(u.price) + " " + std::to_string(u.holding) + " " +
            std::to_string(u.cost) + "\r\n";
  }
  return text;
}

bool UnitTable::Parse(std::string_view text, UnitTable& out, std::string* why) {
  UnitTable table;
  std::array<bool, 129> listed{};
  auto refuse = [why](int line, const std::string& what) {
    if (why) *why = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  for (int number = 1; !text.empty(); ++number) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    int share = 0;
    ShareUnits u;
    if (!ParseInt(line, share) || !ParseInt(line, u.price) || !ParseInt(line, u.holding) ||
        !ParseInt(line, u.cost) || line.find_first_not_of(" \t") != std::string_view::npos) {
      return refuse(number, "not four whole numbers: share, price unit, holding unit, cost unit");
    }
    if (share < 1 || share > 128) return refuse(number, "share " + std::to_string(share) + " is not 1..128");
    if (u.price < 0 || u.price > kCoarsestPriceUnit || u.holding < 0 || u.holding > kCoarsestCountUnit ||
        u.cost < 0 || u.cost > kCoarsestCountUnit) {
      return refuse(number, "units beyond price 0..2, holding and cost 0..3");
    }
    // Which of two lines held would decide the scale the share's records are read at.
    if (listed[static_cast<size_t>(share)]) return refuse(number, "share " + std::to_string(share) + " is listed twice");
    listed[static_cast<size_t>(share)] = true;
    table.units_[static_cast<size_t>(share)] = u;
  }
  out = table;
  return true;
}

UnitTable UnitTable::Load(const platform::DataDir& dir) {
  UnitTable table;
  std::optional<std::string> text = dir.ReadAll(kUnitFile);
  if (!text) return table;
  std::string why;
  if (!Parse(*text, table, &why)) {
    throw platform::RunError(platform::ErrorNumber::kInputPastEnd, kLocUnitFile,
                             "units file " + dir.Resolve(kUnitFile).string() + " unreadable, " + why);
  }
  return table;
}

void UnitTable::Save(const platform::DataDir& dir) const { dir.WriteAllAtomic(kUnitFile, Text()); }

}  // namespace tlx::database
