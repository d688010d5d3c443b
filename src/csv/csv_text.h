// Comma-separated text as RFC 4180 has it: fields holding a comma, a quote, a CR or a LF are quoted
// (quotes doubled), records end in CRLF on output, and a reader takes CRLF or LF line ends, quoted
// fields over several lines and a UTF-8 byte order mark at the start.
#pragma once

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

// The records of a whole text; `error` gets "line N: reason" for text that is not well-formed (a
// quote inside an unquoted field, an unterminated quoted field), and then the records read before
// it are returned. Lines that are wholly empty are skipped.
std::vector<Record> ParseRecords(std::string_view text, std::string& error);

}  // namespace tlx::csv
