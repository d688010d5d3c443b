// The printer on the first parallel port: a byte sink that can be not ready, faulty or out of paper.
// What is printed goes to a spool file (and is kept in memory for tests and scripted sessions).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tlx::platform {

enum class PrinterState { kReady, kNotReady, kFault, kOutOfPaper };

class Printer {
 public:
  // With no spool path the bytes are only kept in memory.
  explicit Printer(std::optional<std::filesystem::path> spool = std::nullopt);

  // Sends bytes as one step. Throws RunError 24 (not ready), 25 (fault) or 27 (out of paper) and
  // sends nothing when the printer is not ready; a spool file that cannot be written is a fault.
  void Send(std::string_view bytes, int location);

  void SetState(PrinterState s) { state_ = s; }
  PrinterState State() const { return state_; }

  // Everything printed in this run.
  const std::string& Printed() const { return printed_; }
  const std::optional<std::filesystem::path>& SpoolPath() const { return spool_; }

 private:
  std::optional<std::filesystem::path> spool_;
  PrinterState state_ = PrinterState::kReady;
  std::string printed_;
};

}  // namespace tlx::platform
