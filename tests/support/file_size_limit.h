// While the object lives, files of this process may grow to `bytes` only: a write beyond fails
// (EFBIG, with SIGXFSZ ignored) as on a full disk, so a test can stop a run part way.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace tlx::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, SIG_DFL);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
};

}  // namespace tlx::testing
