// Shell commands for the tests that drive real programs (tmux, X servers, terminals).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tlx::testing {

// A word quoted for the shell.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Runs a shell command; its standard output (and error), and its exit status in `status`.
inline std::string Sh(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Whether a command is on the PATH.
inline bool Have(const std::string& command) {
  int status = 0;
  Sh("command -v " + command + " >/dev/null", &status);
  return status == 0;
}

}  // namespace tlx::testing
