#include "platform/text_screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"

namespace tlx::platform {

TextScreen::TextScreen() { cells_.fill(Cell{}); }

void TextScreen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  Cell& c = At(row, col);
  if (c.ch != ch || c.attr != attr) {
    c.ch = ch;
    c.attr = attr;
    rowVersion_[static_cast<size_t>(row)] = ++version_;
  }
  // Text over graphics replaces the pixels of its cell even where the shadow already held it.
  if (listener_ != nullptr) listener_->CellWritten(row, col, c);
}

void TextScreen::PutRun(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 0 || row >= kRows) return;
  for (char ch : text) {
    if (col >= 0 && col < kCols) {
      Cell& c = At(row, col);
      const auto byte = static_cast<uint8_t>(ch);
      if (c.ch != byte || c.attr != attr) {
        c.ch = byte;
        c.attr = attr;
        rowVersion_[static_cast<size_t>(row)] = ++version_;
      }
      if (listener_ != nullptr) listener_->CellWritten(row, col, c);
    }
    ++col;
  }
}

void TextScreen::Fill(uint8_t ch, uint8_t attr) {
  cells_.fill(Cell{ch, attr});
  rowVersion_.fill(++version_);
  if (listener_ != nullptr) listener_->Filled(Cell{ch, attr});
}

void TextScreen::ScrollUp(uint8_t attr) {
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', attr});
  rowVersion_.fill(++version_);
  if (listener_ != nullptr) listener_->ScrolledUp(attr);
}

void TextScreen::SetCursor(int row, int col) {
  row = std::clamp(row, 0, kRows - 1);
  col = std::clamp(col, 0, kCols);
  if (row != cursorRow_ || col != cursorCol_) {
    cursorRow_ = row;
    cursorCol_ = col;
    ++version_;
  }
}

void TextScreen::SetCursorVisible(bool v) {
  if (v != cursorVisible_) {
    cursorVisible_ = v;
    ++version_;
  }
}

std::string TextScreen::RowBytes(int row) const {
  std::string s(kCols, ' ');
  for (int c = 0; c < kCols; ++c) s[c] = static_cast<char>(At(row, c).ch);
  return s;
}

std::string TextScreen::ToUtf8(bool trimRight) const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string line;
    for (int c = 0; c < kCols; ++c) AppendUtf8(line, Cp437ToUnicode(At(r, c).ch));
    if (trimRight) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    out += line;
    out += '\n';
  }
  return out;
}

std::string TextScreen::AttributeDump() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(static_cast<size_t>(kRows * (2 * kCols + 1)));
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const unsigned attr = At(r, c).attr & 0xFFu;
      out += kHex[attr >> 4];
      out += kHex[attr & 0xFu];
    }
    out += '\n';
  }
  return out;
}

}  // namespace tlx::platform
