// Typed and stored number text: the answer reader, the data-line reader, the update's keystroke value
// and the number text and patterns that print what they read.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/number_format.h"
#include "update/price_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace tlx::platform;

  if (auto v = ParseNumber(text)) {
    // An accepted answer is a finite single-precision value, and its own text reads back finite.
    if (!std::isfinite(*v)) std::abort();
    auto again = ParseNumber(NumberTextBare(*v));
    if (!again || !std::isfinite(*again)) std::abort();
    (void)NumberText(*v);
  }
  const float lenient = ReadLeadingNumber(text);
  if (std::isnan(lenient)) std::abort();
  (void)NumberText(lenient);
  (void)tlx::update::TypedValue(std::string(text));

  // The first line as a print pattern, the rest as the number it prints.
  const size_t cut = text.find('\n');
  if (cut != std::string_view::npos) {
    const std::string_view pattern = text.substr(0, cut);
    const float value = ReadLeadingNumber(text.substr(cut + 1));
    (void)FormatUsing(pattern, value);
    const float several[] = {value, -value, value * 1e10f, 0.0f};
    (void)FormatUsing(pattern, several);
  }
  return 0;
}
