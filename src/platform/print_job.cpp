#include "platform/print_job.h"

#include <algorithm>

#include "platform/cp437.h"

namespace tlx::platform {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kFormFeed = 12;
constexpr char kCondensed = 15;

// One line of the paper: cells that characters are struck into at the print head's column.
struct PaperLine {
  std::vector<char32_t> cells;
  size_t column = 0;

  void Strike(char32_t c) {
    if (cells.size() <= column) cells.resize(column + 1, U' ');
    // Striking over a character that is already there keeps the later one unless it is a blank.
    if (c != U' ' || cells[column] == U' ') cells[column] = c;
    ++column;
  }
  // The line as UTF-8 without trailing blanks; `width` receives its number of characters.
  std::string Take(size_t& width) {
    while (!cells.empty() && cells.back() == U' ') cells.pop_back();
    width = cells.size();
    std::string s;
    for (char32_t c : cells) AppendUtf8(s, c);
    cells.clear();
    return s;
  }
};

}  // namespace

PrintedPages LayOutPrintJob(std::string_view bytes) {
  PrintedPages out;
  out.condensed = bytes.find(kCondensed) != std::string_view::npos;
  std::vector<std::string> page;
  PaperLine line;
  bool lineUsed = false;  // something was struck on the current line
  bool pageJustFilled = false;  // the paper went on to a new page as the last one filled up
  auto endLine = [&] {
    size_t width = 0;
    page.push_back(line.Take(width));
    out.widest = std::max(out.widest, width);
    lineUsed = false;
    pageJustFilled = false;
    if (static_cast<int>(page.size()) == kPrintPageLines) {
      out.pages.push_back(std::move(page));
      page.clear();
      pageJustFilled = true;
    }
  };
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (ch == kCarriageReturn) {
      line.column = 0;
    } else if (ch == kLineFeed) {
      const size_t column = line.column;
      endLine();
      line.column = column;
    } else if (ch == kFormFeed) {
      if (lineUsed) endLine();
      // A page that filled up already went out: this feed only ends it, leaving no blank page.
      if (pageJustFilled && page.empty()) {
        pageJustFilled = false;
        line.column = 0;
        continue;
      }
      out.pages.push_back(std::move(page));
      page.clear();
      line.column = 0;
    } else if (b >= 32 && b != 127) {
      line.Strike(Cp437ToUnicode(b));
      lineUsed = true;
    }
  }
  if (lineUsed) endLine();
  if (!page.empty() || out.pages.empty()) out.pages.push_back(std::move(page));
  return out;
}

std::string PrintJobText(const PrintedPages& pages) {
  std::string s;
  for (const auto& page : pages.pages) {
    for (const auto& line : page) {
      s += line;
      s += '\n';
    }
  }
  return s;
}

bool PrintsAnything(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
    const auto b = static_cast<uint8_t>(ch);
    return b > 32 && b != 127;
  });
}

}  // namespace tlx::platform
