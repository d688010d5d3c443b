// Comma-separated text as RFC 4180 has it: fields holding a comma, a quote, a CR or a LF are quoted
// (quotes doubled), records end in CRLF on output, and a reader takes CRLF or LF line ends, quoted
// fields over several lines and a UTF-8 byte order mark at the start. The reader also takes the
// layouts quote sites give: fields separated by ';' or a tab, told from the heading row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tlx::csv {

// One field as written: quoted only when it must be.
std::string Field(std::string_view text);

// Appends one record (the fields joined by commas, then CRLF) to `out`.
void AppendRecord(std::string& out, const std::vector<std::string>& fields);

// A record as read: its fields and the number of the line it starts on (counted from 1).
struct Record {
  int line = 0;
  std::vector<std::string> fields;
};

// The longest record a reader takes: a file that is not a quote file (a binary file, a line without
// an end) is refused at this length instead of being held whole.
constexpr size_t kLongestRecord = size_t{1} << 20;

// Where a reader's text comes from: up to `n` bytes into `out`, 0 at the end. The text is read piece
// by piece, so a file of any size is read in the memory of a few pieces.
using TextSource = std::function<size_t(char* out, size_t n)>;
TextSource MemorySource(std::string_view text);

// The separator of a heading row: ',', ';' or a tab, whichever it has most of outside quotes (a
// comma where none is there, a one-column file).
char SeparatorOf(std::string_view headingRow);
// "\",\"", "\";\"", "a tab".
std::string SeparatorName(char separator);

// The records of a text one by one. The separator is the heading row's (SeparatorOf), or the one
// given. Lines that are wholly empty are skipped.
class RecordReader {
 public:
  explicit RecordReader(TextSource source, char separator = 0);
  char Separator() const { return separator_; }
  // The next record; false at the end of the text, or with `error` set ("line N: reason") for text
  // that is not well-formed (a quote inside an unquoted field, an unterminated quoted field, a
  // record longer than kLongestRecord).
  bool Next(Record& record, std::string& error);

 private:
  bool Fill(size_t wanted);  // at least `wanted` bytes from pos_ in the buffer, as far as the text goes
  int At(size_t ahead);      // the byte `ahead` from pos_; -1 past the end
  TextSource source_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
  char separator_ = ',';
  int line_ = 1;
};

// The records of a whole comma-separated text; `error` as RecordReader::Next has it, and then the
// records read before it are returned.
std::vector<Record> ParseRecords(std::string_view text, std::string& error);

}  // namespace tlx::csv
