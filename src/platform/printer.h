// The printer on the first parallel port: a byte sink that can be not ready, faulty or out of paper.
// What is printed goes to a spool file (and is kept in memory for tests and scripted sessions): a
// regular file only, never reached through a symbolic link.
//
// Beside the byte stream the printer cuts what it receives into print jobs: a job begins with the
// first byte after the previous job and ends with its form feed, or when the printing routine says
// it is done (BeginJob, EndJob). Finished jobs wait for delivery to a PrintJobSink, which keeps them
// as files a person can read and may hand them to a print command.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_job.h"

namespace tlx::platform {

class Clock;

enum class PrinterState { kReady, kNotReady, kFault, kOutOfPaper };

class Printer {
 public:
  // Names a finished job from its text (UTF-8, as laid out on paper).
  using JobNamer = std::function<std::string(std::string_view text)>;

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

  // Print jobs. Without a sink jobs are not kept. The clock dates each job.
  void KeepJobs(PrintJobSink* sink, const Clock* clock, JobNamer namer);
  // Ends the job in progress, if any: the next byte begins a new one.
  void EndJob();
  // True while a finished job waits for delivery.
  bool HasUndelivered() const { return !finished_.empty(); }
  // Delivers the oldest finished job; throws RunError (a device fault) when the sink fails, and the
  // job then waits for the next try.
  void DeliverNext(int location);
  // Gives up delivering the waiting jobs (what was kept of them stays kept).
  void DropUndelivered();

  // The files of the jobs kept since the last call (the PDF, or the text copy where no PDF could be
  // written), oldest first.
  std::vector<std::filesystem::path> TakeKept();
  // Called with each job's file as it is kept (to say so at once, in the terminal's title).
  void OnKept(std::function<void(const std::filesystem::path&)> notice) { onKept_ = std::move(notice); }

 private:
  void Track(std::string_view bytes);

  std::optional<std::filesystem::path> spool_;
  PrinterState state_ = PrinterState::kReady;
  std::string printed_;

  PrintJobSink* sink_ = nullptr;
  const Clock* clock_ = nullptr;
  JobNamer namer_;
  std::optional<PrintJob> job_;
  std::deque<PrintJob> finished_;
  std::vector<std::filesystem::path> kept_;
  std::function<void(const std::filesystem::path&)> onKept_;

  void Kept(const PrintJob& job);
};

}  // namespace tlx::platform
