#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/data_dir.h"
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
    // Appended to a regular file only, never through a symbolic link (the spool is in the data
    // directory, which may come from anyone).
    std::string refusal;
    const int fd = OpenRegularFile(*spool_, O_WRONLY | O_CREAT | O_APPEND, &refusal);
    bool ok = fd >= 0 && WriteAllBytes(fd, bytes);
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
      throw RunError(ErrorNumber::kDeviceFault, location,
                     "cannot write the printer spool file" + (refusal.empty() ? std::string() : ": " + refusal));
    }
  }
  printed_.append(bytes);
  Track(bytes);
}

void Printer::KeepJobs(PrintJobSink* sink, const Clock* clock, JobNamer namer) {
  sink_ = sink;
  clock_ = clock;
  namer_ = std::move(namer);
}

void Printer::Track(std::string_view bytes) {
  if (!sink_) return;
  constexpr char kFormFeed = 12;
  while (!bytes.empty()) {
    if (!job_) {
      job_.emplace();
      if (clock_) job_->date = clock_->Now();
    }
    const size_t ff = bytes.find(kFormFeed);
    const size_t n = ff == std::string_view::npos ? bytes.size() : ff + 1;
    job_->bytes.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (ff != std::string_view::npos) EndJob();
  }
}

void Printer::EndJob() {
  if (!job_) return;
  PrintJob job = std::move(*job_);
  job_.reset();
  if (!sink_ || !PrintsAnything(job.bytes)) return;
  job.report = namer_ ? namer_(PrintJobText(LayOutPrintJob(job.bytes))) : "print";
  finished_.push_back(std::move(job));
}

void Printer::DeliverNext(int location) {
  if (finished_.empty()) return;
  sink_->Deliver(finished_.front(), location);
  Kept(finished_.front());
  finished_.pop_front();
}

void Printer::DropUndelivered() {
  for (const PrintJob& job : finished_) Kept(job);
  finished_.clear();
}

void Printer::Kept(const PrintJob& job) {
  const std::filesystem::path& file = job.kept.empty() ? job.keptText : job.kept;
  if (file.empty()) return;
  kept_.push_back(file);
  if (onKept_) onKept_(file);
}

std::vector<std::filesystem::path> Printer::TakeKept() {
  std::vector<std::filesystem::path> kept;
  kept.swap(kept_);
  return kept;
}

}  // namespace tlx::platform
