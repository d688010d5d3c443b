// Keeps every print job in the prints/ folder of the data directory, as UTF-8 text without control
// bytes and as a PDF laid out like the printed page, named by a running number, the job's date and
// its report: 0007-2026-12-24-update-summary.txt and .pdf. With a print command, each job's PDF is
// then handed to it (`sh -c 'COMMAND "$@"' sh FILE.pdf`, so the file is the command's last argument);
// what the command writes goes to prints/print-command.log. A command that cannot be started, fails
// or runs longer than a minute is a device fault of the printer, which the user may retry; so is a
// job whose PDF cannot be written (its text copy stays, and the reason goes to prints/print-errors.log).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/print_job.h"

namespace tlx::frontend {

// The environment variable that gives a print command when --print-command does not.
inline constexpr const char* kPrintCommandVariable = "TLX_PRINT_COMMAND";

class PrintArchive : public platform::PrintJobSink {
 public:
  PrintArchive(std::filesystem::path folder, std::optional<std::string> command);

  void Deliver(platform::PrintJob& job, int location) override;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  void Keep(platform::PrintJob& job, int location);
  void RunCommand(const std::filesystem::path& pdf, int location);

  std::filesystem::path folder_;
  std::optional<std::string> command_;
};

// The folder print jobs are kept in, in a data directory.
std::filesystem::path PrintsFolder(const std::filesystem::path& dataDir);

}  // namespace tlx::frontend
