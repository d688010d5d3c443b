// The key decoder over any byte stream a terminal (or a hostile program writing to it) can send,
// with the bytes spread over time so that the Esc delay cuts sequences anywhere.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tlx::frontend::KeyDecoder decoder;
  // A few sequences of the kind a terminfo entry adds, so that those paths are fuzzed too.
  decoder.AddSequence("\x1b[224z", tlx::platform::KeyEvent::Function(1));
  decoder.AddSequence("\x1bOw", tlx::platform::KeyEvent::Function(10));
  int64_t now = 0;
  size_t events = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    // A 0xFF byte is not fed: it lets time pass (by the next byte's value) and resolves what waits.
    if (b == 0xFF && i + 1 < size) {
      now += data[++i];
      if (decoder.MsUntilTimeout(now) == 0) decoder.Timeout(now);
      continue;
    }
    decoder.Feed(b, now);
    while (auto key = decoder.Next()) {
      ++events;
      if (key->kind == tlx::platform::KeyKind::kFunction && (key->function < 1 || key->function > 12)) std::abort();
      (void)tlx::platform::KeyName(*key);
    }
  }
  // Whatever waits (an escape sequence, a terminal reply being read) is resolved once its time has
  // passed: nothing waits for ever.
  for (int round = 0; round < 16 && decoder.MsUntilTimeout(now) >= 0; ++round) {
    now += std::max<int64_t>(decoder.MsUntilTimeout(now), 1);
    decoder.Timeout(now);
  }
  while (decoder.Next()) ++events;
  if (decoder.MsUntilTimeout(now) >= 0) std::abort();
  if (events > size + 1) std::abort();                // no byte makes more than one key
  return 0;
}
