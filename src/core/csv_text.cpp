#include "core/csv_text.h"

#include <algorithm>
#include <cstring>

namespace tlx::csv {

namespace {
constexpr size_t kPiece = 64 * 1024;
}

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

TextSource MemorySource(std::string_view text) {
  return [text](char* out, size_t n) mutable {
    const size_t k = std::min(n, text.size());
    std::memcpy(out, text.data(), k);
    text.remove_prefix(k);
    return k;
  };
}

char SeparatorOf(std::string_view headingRow) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : headingRow) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

std::string SeparatorName(char separator) {
  if (separator == '\t') return "a tab";
  return std::string("\"") + separator + "\"";
}

RecordReader::RecordReader(TextSource source, char separator) : source_(std::move(source)) {
  Fill(3);
  if (buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
  if (separator != 0) {
    separator_ = separator;
    return;
  }
  // The heading row (as far as the longest record) tells the separator.
  size_t end = std::string::npos;
  while ((end = buffer_.find('\n', pos_)) == std::string::npos && Fill(buffer_.size() - pos_ + kPiece) &&
         buffer_.size() - pos_ <= kLongestRecord) {
  }
  separator_ = SeparatorOf(std::string_view(buffer_).substr(pos_, end == std::string::npos ? std::string::npos : end - pos_));
}

bool RecordReader::Fill(size_t wanted) {
  while (buffer_.size() - pos_ < wanted && !ended_) {
    if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
      buffer_.erase(0, pos_);
      pos_ = 0;
    }
    const size_t have = buffer_.size();
    buffer_.resize(have + kPiece);
    const size_t got = source_(buffer_.data() + have, kPiece);
    buffer_.resize(have + got);
    if (got == 0) ended_ = true;
  }
  return buffer_.size() - pos_ >= wanted;
}

int RecordReader::At(size_t ahead) {
  if (pos_ + ahead >= buffer_.size() && !Fill(ahead + 1)) return -1;
  return static_cast<unsigned char>(buffer_[pos_ + ahead]);
}

bool RecordReader::Next(Record& r, std::string& error) {
  const int sep = static_cast<unsigned char>(separator_);
  for (;;) {
    if (At(0) < 0) return false;
    r.line = line_;
    r.fields.clear();
    std::string field;
    bool any = false;  // the record has some character besides its line end
    size_t length = 0;
    auto tooLong = [&] {
      error = "line " + std::to_string(r.line) + ": longer than 1 MB (not a quote file's line)";
      return false;
    };
    for (;;) {
      if (At(0) == '"') {
        any = true;
        ++pos_;
        for (;;) {
          const int c = At(0);
          if (c < 0) {
            error = "line " + std::to_string(r.line) + ": a quoted field is not closed";
            return false;
          }
          ++pos_;
          if (++length > kLongestRecord) return tooLong();
          if (c == '"') {
            if (At(0) == '"') {
              field += '"';
              ++pos_;
              continue;
            }
            break;
          }
          if (c == '\n') ++line_;
          field += static_cast<char>(c);
        }
        const int after = At(0);
        if (after >= 0 && after != sep && after != '\n' && after != '\r') {
          error = "line " + std::to_string(line_) + ": characters after the closing quote of a field";
          return false;
        }
      } else {
        for (;;) {
          const int c = At(0);
          if (c < 0 || c == sep || c == '\n') break;
          if (c == '\r' && (At(1) == '\n' || At(1) < 0)) break;
          if (c == '"') {
            error = "line " + std::to_string(line_) + ": a quote inside an unquoted field";
            return false;
          }
          if (++length > kLongestRecord) return tooLong();
          any = true;
          field += static_cast<char>(c);
          ++pos_;
        }
      }
      r.fields.push_back(std::move(field));
      field.clear();
      if (At(0) == sep) {
        any = true;
        ++pos_;
        if (++length > kLongestRecord) return tooLong();
        continue;
      }
      if (At(0) == '\r') ++pos_;
      if (At(0) == '\n') ++pos_;
      ++line_;
      break;
    }
    if (any) return true;
  }
}

std::vector<Record> ParseRecords(std::string_view text, std::string& error) {
  std::vector<Record> records;
  RecordReader reader(MemorySource(text), ',');
  Record r;
  while (reader.Next(r, error)) records.push_back(r);
  return records;
}

}  // namespace tlx::csv
