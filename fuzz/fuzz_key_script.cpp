// The headless key-script parser: any text either parses or is refused with std::invalid_argument.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "frontend/headless_front_end.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  try {
    auto items = tlx::frontend::ParseKeyScript(script);
    for (const auto& item : items) {
      if (item.kind == tlx::frontend::ScriptItem::Kind::kKey) (void)tlx::platform::KeyName(item.key);
    }
    tlx::frontend::HeadlessFrontEnd frontEnd;
    frontEnd.AddScript(script);
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
