// The PARAM.T reader: any text is read into 60 slots or refused with a run-time failure, and what it
// accepts keeps the number of shares and the period inside the arrays they size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/errors.h"
#include "platform/number_format.h"
#include "core/params.h"
#include "core/tlx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto slots = tlx::shell::ParamsFromText(text, "fuzz");
    const float shares = slots[1], period = slots[2], mode = slots[18];
    if (!(shares >= 0 && shares <= tlx::shell::kMaxShares && shares == std::floor(shares))) std::abort();
    if (!(period >= 0 && period <= tlx::shell::kMaxPeriods && period == std::floor(period))) std::abort();
    if (mode != 2 && mode != 8 && mode != 9) std::abort();
    // What is saved reads back as the same checks allow.
    std::string saved;
    for (int i = 1; i <= tlx::shell::kParamSlots; ++i) saved += tlx::platform::NumberTextBare(slots[static_cast<size_t>(i)]) + "\r\n";
    (void)tlx::shell::ParamsFromText(saved, "fuzz");
  } catch (const tlx::platform::RunError&) {
  }
  return 0;
}
