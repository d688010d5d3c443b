// PLACEHOLDER until the terminal front end lands: the interface main.cpp uses.
#pragma once

#include <stdexcept>

#include "platform/front_end.h"

namespace tlx::frontend {

struct TerminalOptions {
  bool blinkAsBrightBackground = false;
};

class TerminalFrontEnd : public platform::FrontEnd {
 public:
  explicit TerminalFrontEnd(const TerminalOptions&) { throw std::runtime_error("the terminal front end is not built yet"); }
  void Show(const platform::TextScreen&, const platform::GraphicsScreen&, bool) override {}
  std::optional<platform::KeyEvent> ReadKey(int) override { return std::nullopt; }
  bool SupportsGraphicsMode(int) const override { return false; }
  void Close(const platform::TextScreen&) override {}
};

}  // namespace tlx::frontend
