#include "core/params.h"

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/number_format.h"
#include "core/tlx.h"

namespace tlx::shell {
namespace {
constexpr const char* kParamFile = "\\T\\PARAM.T";
constexpr int kLocLoadParams = 1201;

std::string ParamText(const float* slots) {
  std::string text;
  for (int i = 1; i <= kParamSlots; ++i) {
    text += platform::NumberTextBare(slots[i]);
    text += "\r\n";
  }
  return text;
}
}  // namespace

std::array<float, kParamSlots + 1> ParamsFromText(std::string_view content, const std::string& where) {
  // An editor's byte-order mark before the first line is no part of it.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) content.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  std::string line;
  for (char c : content) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() < static_cast<size_t>(kParamSlots)) {
    throw platform::RunError(platform::ErrorNumber::kInputPastEnd, kLocLoadParams,
                             "PARAM.T in " + where + " has " + std::to_string(lines.size()) + " lines; it needs 60");
  }
  std::array<float, kParamSlots + 1> slots{};
  for (int i = 1; i <= kParamSlots; ++i) {
    // Every slot holds a number: text read as 0 would size the shares and periods (and be filed back).
    const std::string& text = lines[static_cast<size_t>(i - 1)];
    if (!platform::IsNumberText(text)) {
      std::string shown;
      for (char c : text.substr(0, 40)) shown += (static_cast<unsigned char>(c) >= 32 && c != 127) ? c : '?';
      throw platform::RunError(platform::ErrorNumber::kSubscriptOutOfRange, kLocLoadParams,
                               "PARAM.T in " + where + ": slot " + std::to_string(i) + " holds \"" + shown +
                                   (text.size() > 40 ? "..." : "") + "\", which is not a number");
    }
    slots[static_cast<size_t>(i)] = platform::ReadLeadingNumber(text);
  }
  // The number of shares and the current period size the per-share arrays, the loops over shares and
  // periods and the record numbers: a value outside its range stops the program before it is used.
  const struct {
    int slot;
    int limit;
    const char* meaning;
  } sizes[] = {{1, kMaxShares, "number of shares"}, {2, kMaxPeriods, "current period"}};
  for (const auto& size : sizes) {
    const float v = slots[static_cast<size_t>(size.slot)];
    if (!(v >= 0.0f && v <= static_cast<float>(size.limit)) || v != std::floor(v)) {
      throw platform::RunError(platform::ErrorNumber::kSubscriptOutOfRange, kLocLoadParams,
                               "PARAM.T in " + where + ": slot " + std::to_string(size.slot) + " (" + size.meaning +
                                   ") is " + platform::NumberTextBare(v) + "; it must be a whole number 0.." +
                                   std::to_string(size.limit));
    }
  }
  // A graph screen mode that is not one of the graphics modes reads as mode 2.
  if (float& mode = slots[18]; mode != 2.0f && mode != 8.0f && mode != 9.0f) mode = 2.0f;
  return slots;
}

void LoadParams(Tlx& t) {
  auto& dir = t.Dir();
  auto content = dir.ReadAll(kParamFile);  // a PARAM.T that cannot be read says why
  if (!content) {
    throw platform::RunError(platform::ErrorNumber::kFileNotFound, kLocLoadParams,
                             "PARAM.T not found in " + dir.Root().string());
  }
  t.SysParam = ParamsFromText(*content, dir.Root().string());
  t.PeriodUnit = t.Daily() ? "Day " : "Week";
}

void SaveParams(Tlx& t) { t.Dir().WriteAllAtomic(kParamFile, ParamText(t.SysParam.data())); }

std::array<float, 61> NewSystemParams(const NewSystemOptions& options) {
  static_assert(std::is_same_v<std::array<float, 61>, decltype(Tlx::SysParam)>);
  std::array<float, 61> slots{};
  slots[5] = 10;     // short moving average, periods
  slots[6] = 26;     // long moving average, periods
  slots[7] = 10;     // channel width, per cent
  slots[8] = 5;      // channel-trend threshold, per cent
  slots[9] = 10;     // trend movement index range, periods
  slots[10] = 10;    // trend back look, periods
  slots[11] = 5;     // trend forward look, periods
  slots[12] = 14;    // relative strength index, periods
  slots[15] = 0.9f;  // weighted moving-average alpha
  slots[16] = 128;   // share capacity
  slots[17] = 0;     // not yet installed: the first run probes the graphics modes
  slots[18] = 2;     // graph screen mode until the probe has run
  slots[20] = options.daily ? 1 : 0;
  return slots;
}

bool CreateNewSystem(const platform::Path& dir, const NewSystemOptions& options) {
  platform::MakeFolders(dir);
  platform::DataDir d(dir);
  if (d.Exists(kParamFile)) return false;
  d.WriteAllAtomic(kParamFile, ParamText(NewSystemParams(options).data()));
  return true;
}

}  // namespace tlx::shell
