#include "csv/csv_text.h"

namespace tlx::csv {

std::string Field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void AppendRecord(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += Field(fields[i]);
  }
  out += "\r\n";
}

std::vector<Record> ParseRecords(std::string_view text, std::string& error) {
  std::vector<Record> records;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t i = 0;
  int line = 1;
  while (i < text.size()) {
    Record r;
    r.line = line;
    std::string field;
    bool any = false;  // the record has some character besides its line end
    for (;;) {
      if (i < text.size() && text[i] == '"') {
        any = true;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            error = "line " + std::to_string(r.line) + ": a quoted field is not closed";
            return records;
          }
          char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          error = "line " + std::to_string(line) + ": characters after the closing quote of a field";
          return records;
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') &&
               !(text[i] == '\r' && i + 1 == text.size())) {
          if (text[i] == '"') {
            error = "line " + std::to_string(line) + ": a quote inside an unquoted field";
            return records;
          }
          any = true;
          field += text[i++];
        }
      }
      r.fields.push_back(std::move(field));
      field.clear();
      if (i < text.size() && text[i] == ',') {
        any = true;
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      break;
    }
    if (any) records.push_back(std::move(r));
  }
  return records;
}

}  // namespace tlx::csv
