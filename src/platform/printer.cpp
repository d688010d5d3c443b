/*
 * Delivers bytes in one path: check the state, append to the spool file if there is one, then add
 * to the in-memory copy. A failure at either earlier step throws, so bytes of a failed send never
 * show up in Printed().
 */
#include "platform/printer.h"

#include <cstdio>

#include "platform/errors.h"

namespace tlx::platform {

Printer::Printer(std::optional<std::filesystem::path> spool) : spool_(std::move(spool)) {}

void Printer::Send(std::string_view bytes, int location) {
  switch (state_) {
    case PrinterState::kReady: break;
    case PrinterState::kNotReady: throw RunError(ErrorNumber::kDeviceTimeout, location, "printer not ready");
    case PrinterState::kFault: throw RunError(ErrorNumber::kDeviceFault, location, "printer fault");
    case PrinterState::kOutOfPaper: throw RunError(ErrorNumber::kOutOfPaper, location, "printer out of paper");
  }
  if (spool_) {
    std::FILE* f = std::fopen(spool_->c_str(), "ab");
    bool ok = f != nullptr;
    if (ok) ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) throw RunError(ErrorNumber::kDeviceFault, location, "cannot write the printer spool file");
  }
  printed_.append(bytes);
}

}  // namespace tlx::platform
