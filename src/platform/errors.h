// Exceptions that carry the program's control flow across routines.
#pragma once

#include <stdexcept>
#include <string>

namespace tlx::platform {

// A run-time failure of a step, numbered as the error handler numbers them:
// 5 illegal function call (a graphics mode the display cannot show), 24 device timeout (printer not
// ready), 25 device fault, 27 out of paper; other numbers for every other failure (see ErrorNumber).
// The location is the step that failed, never 0: a number of the registry in platform/locations.h.
class RunError : public std::runtime_error {
 public:
  RunError(int number, int location, const std::string& what)
      : std::runtime_error(what), number_(number), location_(location) {}
  int Number() const { return number_; }
  int Location() const { return location_; }

 private:
  int number_;
  int location_;
};

// The one registry of error numbers: every RunError and fatal report takes its number from here.
namespace ErrorNumber {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kInternalError = 51;  // an exception that is not a RunError reached the top
inline constexpr int kBadFileNumber = 52;  // a file used while none is open
inline constexpr int kFileNotFound = 53;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kDiskFull = 61;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kDeviceIoError = 57;
}  // namespace ErrorNumber

// Thrown by the keyboard layer when a plain Esc is read while the global trap is armed.
// The main loop catches it and shows the main menu.
struct EscapeTrap {};

// The end of the program (F1, the installation screen, a fatal error). Caught in main.
struct ProgramEnd {
  int exitStatus = 0;
};

// A scripted keyboard ran out of keys: the session is over.
struct InputExhausted {};

}  // namespace tlx::platform
