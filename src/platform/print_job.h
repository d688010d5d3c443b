// Print jobs: what one routine sends to the printer between taking it and its form feed (or the end of
// the routine), kept beside the byte stream as something a person can read and print today.
//
// The printer stream itself is never changed; a job is a copy of its bytes with the date it began and
// the name of the report. `LayOutPrintJob` lays the bytes out as a printer would put them on paper:
// carriage return back to the first column, line feed down one line, form feed to a new page, and a
// new page after kPrintPageLines lines (continuous paper of 66 lines); other control bytes print
// nothing; the rest are CP437 characters, given as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace tlx::platform {

inline constexpr int kPrintPageLines = 66;

struct PrintJob {
  DateTime date;          // when its first byte was sent
  std::string report;     // a name for the file, such as "update-summary"
  std::string bytes;      // exactly what the printer received
  // Set by the sink that keeps the job, so that a retried delivery does not keep it twice: the PDF
  // once the job is kept whole, the text copy as soon as that is written.
  std::filesystem::path kept;
  std::filesystem::path keptText;
};

struct PrintedPages {
  std::vector<std::vector<std::string>> pages;  // UTF-8 lines without trailing blanks
  bool condensed = false;                        // the job sent the condensed-print byte 15
  size_t widest = 0;                             // characters in the longest line
};

PrintedPages LayOutPrintJob(std::string_view bytes);

// The job as UTF-8 text: its lines, each ended by a line feed, pages one after another.
std::string PrintJobText(const PrintedPages& pages);

// True when the job puts anything but blanks on paper.
bool PrintsAnything(std::string_view bytes);

// Where finished jobs go. Deliver keeps the job and passes it on; it throws RunError (a device
// fault) when that fails, and is then called again with the same job for the retry.
class PrintJobSink {
 public:
  virtual ~PrintJobSink() = default;
  virtual void Deliver(PrintJob& job, int location) = 0;
};

}  // namespace tlx::platform
