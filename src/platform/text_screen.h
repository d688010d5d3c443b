// The 80 x 25 text screen of CP437 character cells with colour attributes and a cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlx::platform {

// Attribute byte = background x 16 + foreground, as the PC's text modes have it: bits 0..3 the
// foreground colour 0..15, bits 4..6 the background 0..7, bit 7 blink (or a bright background).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Told of every write to the cells, so that a graphics screen can draw the text into its pixels while
// a graphics mode is on (the cells are then its text shadow).
class CellListener {
 public:
  virtual ~CellListener() = default;
  virtual void CellWritten(int row, int col, Cell cell) = 0;
  // False while the listener does nothing with written cells (so a run of them need not be told).
  virtual bool TakesCells() const { return true; }
  virtual void Filled(Cell cell) = 0;
  virtual void ScrolledUp(uint8_t attr) = 0;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TextScreen();

  // 0-based row and column.
  Cell& At(int row, int col) { return cells_[row * kCols + col]; }
  const Cell& At(int row, int col) const { return cells_[row * kCols + col]; }

  // Writes one cell; marks the screen changed.
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  // Put of each character of `text` in turn from (row, col) along the row.
  void PutRun(int row, int col, std::string_view text, uint8_t attr);
  // Fills the whole screen.
  void Fill(uint8_t ch, uint8_t attr);
  // Moves rows 1..24 up one row and blanks the bottom row in `attr`.
  void ScrollUp(uint8_t attr);

  // Cursor, 0-based. The cursor may stand at column 80 ("pending wrap") after a write in the last column.
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  void SetCursor(int row, int col);
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool v);

  // Counts changes, so a front end can tell cheaply whether anything needs drawing.
  uint64_t Version() const { return version_; }
  // The version at which the cells of a row last changed.
  uint64_t RowVersion(int row) const { return rowVersion_[static_cast<size_t>(row)]; }

  void SetListener(CellListener* listener) { listener_ = listener; }

  // Characters of one row as CP437 bytes (80 of them), and the whole screen as 25 lines of UTF-8 text.
  std::string RowBytes(int row) const;
  std::string ToUtf8(bool trimRight = true) const;
  // The screen's attributes as 25 lines of 80 hexadecimal-digit pairs, for golden tests.
  std::string AttributeDump() const;

 private:
  std::array<Cell, kRows * kCols> cells_;
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  bool cursorVisible_ = true;
  uint64_t version_ = 1;
  std::array<uint64_t, kRows> rowVersion_{};
  CellListener* listener_ = nullptr;
};

}  // namespace tlx::platform
