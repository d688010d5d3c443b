// Screens, dumps and prints read line by line: a text split at its line ends, lines without their
// trailing blanks or padded back to the screen's width, and a line looked for among them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace tlx::testing {

// The lines of `text`, split at each `end` (without it); a last line without an end counts, an
// end at the very end of the text starts no empty line.
inline std::vector<std::string> Lines(const std::string& text, const char* end = "\n") {
  std::vector<std::string> lines;
  size_t from = 0;
  const size_t step = std::strlen(end);
  for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + step) {
    lines.push_back(text.substr(from, at - from));
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// `line` without its trailing blanks.
inline std::string Trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

// The lines of `text`, each without its trailing blanks.
inline std::vector<std::string> TrimmedLines(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  for (auto& l : lines) l = Trimmed(l);
  return lines;
}

// The lines of `text` (a screen dump keeps them right-trimmed), each padded with blanks to `width`
// columns.
inline std::vector<std::string> PaddedLines(const std::string& text, size_t width = 80) {
  std::vector<std::string> lines = Lines(text);
  for (auto& l : lines) l.resize(width, ' ');
  return lines;
}

// Whether one of `lines`, without its trailing blanks, is `want`.
inline bool HasLine(const std::vector<std::string>& lines, const std::string& want) {
  for (const auto& l : lines) {
    if (Trimmed(l) == want) return true;
  }
  return false;
}

}  // namespace tlx::testing
