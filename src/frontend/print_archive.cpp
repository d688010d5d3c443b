#include "frontend/print_archive.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "frontend/print_pdf.h"
#include "platform/data_dir.h"
#include "platform/errors.h"

namespace tlx::frontend {
namespace {

namespace fs = std::filesystem;
using platform::ErrorNumber::kDeviceFault;

constexpr auto kCommandTimeLimit = std::chrono::seconds(60);
constexpr const char* kErrorLog = "print-errors.log";

// The number of a kept job's file name ("0007-..."), or 0.
int JobNumber(const std::string& name) {
  int n = 0;
  size_t i = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 9) n = n * 10 + (name[i++] - '0');
  return i >= 4 && i < name.size() && name[i] == '-' ? n : 0;
}

std::string Stem(int number, const platform::DateTime& d, const std::string& report) {
  char head[64];
  std::snprintf(head, sizeof head, "%04d-%04d-%02d-%02d-", number, d.year, d.month, d.day);
  return head + report;
}

void WriteWhole(const fs::path& file, int fd, const std::string& text) {
  if (!platform::WriteAllBytes(fd, text)) {
    ::close(fd);
    throw std::runtime_error("cannot write " + file.string());
  }
  if (::close(fd) != 0) throw std::runtime_error("cannot write " + file.string());
}

// Appends `text` to the log `name` of the prints folder, when that is a folder of its own and the log
// a regular file (a link or a FIFO there is left alone: the log is only a help).
void AppendToLog(const fs::path& folder, const char* name, const std::string& text, int location) {
  try {
    platform::RequireOwnFolder(folder, location);
  } catch (const platform::RunError&) {
    return;
  }
  const int fd = platform::OpenRegularFile(folder / name, O_WRONLY | O_CREAT | O_APPEND, nullptr);
  if (fd < 0) return;
  (void)platform::WriteAllBytes(fd, text);
  ::close(fd);
}

}  // namespace

fs::path PrintsFolder(const fs::path& dataDir) { return dataDir / "prints"; }

PrintArchive::PrintArchive(fs::path folder, std::optional<std::string> command)
    : folder_(std::move(folder)), command_(std::move(command)) {
  if (command_ && command_->find_first_not_of(" \t") == std::string::npos) command_.reset();
}

void PrintArchive::Deliver(platform::PrintJob& job, int location) {
  if (job.kept.empty()) Keep(job, location);
  if (command_) RunCommand(job.kept, location);
}

void PrintArchive::Keep(platform::PrintJob& job, int location) {
  try {
    const platform::PrintedPages pages = platform::LayOutPrintJob(job.bytes);
    if (job.keptText.empty()) {
      // The prints folder is the data directory's own: a link or a file in its place is refused.
      platform::RequireOwnFolder(folder_, location);
      int next = 1;
      for (const auto& entry : fs::directory_iterator(folder_)) {
        next = std::max(next, JobNumber(entry.path().filename().string()) + 1);
      }
      // The text file claims the number; another program keeping jobs here at the same moment moves on.
      for (;; ++next) {
        const fs::path text = folder_ / (Stem(next, job.date, job.report) + ".txt");
        const int fd = ::open(text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw std::runtime_error("cannot create " + text.string() + ": " + std::strerror(errno));
        WriteWhole(text, fd, platform::PrintJobText(pages));
        job.keptText = text;
        break;
      }
    }
    // A retry after a PDF that could not be written writes only the PDF, beside the same text copy.
    fs::path pdf = job.keptText;
    pdf.replace_extension(".pdf");
    WritePrintJobPdf(pages, pdf, job.report);
    job.kept = pdf;
  } catch (const std::exception& e) {
    // The printer's message on the screen has no room for the reason: it is written down here.
    const std::string reason = std::string("cannot keep the print job: ") + e.what();
    AppendToLog(folder_, kErrorLog, reason + "\n", location);
    throw platform::RunError(kDeviceFault, location, reason);
  }
}

void PrintArchive::RunCommand(const fs::path& pdf, int location) {
  const fs::path log = folder_ / "print-command.log";
  const std::string script = *command_ + " \"$@\"";
  const pid_t pid = ::fork();
  if (pid < 0) throw platform::RunError(kDeviceFault, location, "cannot start the print command");
  if (pid == 0) {
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = platform::OpenRegularFile(log, O_WRONLY | O_CREAT | O_APPEND, nullptr);
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::execl("/bin/sh", "sh", "-c", script.c_str(), "sh", pdf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kCommandTimeLimit;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) throw platform::RunError(kDeviceFault, location, "the print command was lost");
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      throw platform::RunError(kDeviceFault, location, "the print command did not finish");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw platform::RunError(kDeviceFault, location, "the print command failed for " + pdf.filename().string());
  }
}

}  // namespace tlx::frontend
