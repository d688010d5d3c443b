#include "platform/text_screen.h"

#include <algorithm>
#include <cstdint>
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
  // The part of the run inside the row.
  size_t from = 0;
  if (col < 0) {
    from = std::min(text.size(), static_cast<size_t>(-static_cast<int64_t>(col)));
    col = 0;
  }
  const size_t count = std::min(text.size() - from, static_cast<size_t>(std::max(kCols - col, 0)));
  if (count == 0) return;
  CellListener* tell = listener_ != nullptr && listener_->TakesCells() ? listener_ : nullptr;
  Cell* cells = &At(row, col);
  if (tell == nullptr) {
    // Each changed cell counts one version, as when they are put one by one.
    int64_t changed = 0;
    for (size_t k = 0; k < count; ++k) {
      const Cell put{static_cast<uint8_t>(text[from + k]), attr};
      changed += static_cast<int64_t>(cells[k] != put);
      cells[k] = put;
    }
    if (changed != 0) {
      version_ += static_cast<decltype(version_)>(changed);
      rowVersion_[static_cast<size_t>(row)] = version_;
    }
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    Cell& c = cells[k];
    const auto byte = static_cast<uint8_t>(text[from + k]);
    if (c.ch != byte || c.attr != attr) {
      c.ch = byte;
      c.attr = attr;
      rowVersion_[static_cast<size_t>(row)] = ++version_;
    }
    if (tell != nullptr) tell->CellWritten(row, col + static_cast<int>(k), c);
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
  // The upper limit is kCols, not kCols - 1, to keep the pending-wrap position.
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

// Row is not checked and must be 0..24.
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
