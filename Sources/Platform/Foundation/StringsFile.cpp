/*
 * Parses a strings file of quoted key = quoted value; entries into a Table after checking that the
 * whole input is UTF-8. Reader walks text_ with the cursor at_ and counts lines in line_ for
 * messages. read alternates skipSpace, quoted and expect, and each helper returns false or nullopt
 * on failure. Only the first message given to fail is kept. A repeated key keeps its last value.
 */
#include "Platform/Foundation/StringsFile.h"

#include <optional>
#include <utility>

#include "Platform/Foundation/Unicode.h"

namespace platform::strings_file {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Table> read() {
    Table table;
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    while (skipSpace()) {
      // Empty input, or input of only space and comments, yields an empty table.
      if (atEnd()) return table;
      std::optional<std::string> key = quoted("a quoted key");
      if (!key || !skipSpace() || !expect('=') || !skipSpace()) return std::nullopt;
      std::optional<std::string> value = quoted("a quoted text");
      if (!value || !skipSpace() || !expect(';')) return std::nullopt;
      table.insert_or_assign(std::move(*key), std::move(*value));
    }
    // This is reached only when skipSpace failed on an unclosed block comment.
    return std::nullopt;
  }

  const std::string& error() const { return error_; }

 private:
  bool atEnd() const { return at_ >= text_.size(); }

  bool fail(std::string what) {
    // Later failures up the call chain cannot overwrite the first message. A bad escape therefore
    // reports "\U needs four hex digits", not the outer "expected" message.
    if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + std::move(what);
    return false;
  }

  // White space and comments; false only for an unterminated block comment.
  bool skipSpace() {
    while (!atEnd()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        while (!atEnd() && text_[at_] != '\n') ++at_;
      } else if (text_.substr(at_, 2) == "/*") {
        // The message for an unclosed comment names the line where the comment opened.
        const std::size_t opened = line_;
        const auto close = text_.find("*/", at_ + 2);
        if (close == std::string_view::npos) {
          line_ = opened;
          return fail("comment not closed");
        }
        // Newlines inside the comment still count, so later messages name the right line.
        for (std::size_t i = at_; i < close; ++i) line_ += text_[i] == '\n';
        at_ = close + 2;
      } else {
        break;
      }
    }
    return true;
  }

  bool expect(char c) {
    if (!atEnd() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return fail(std::string("expected \"") + c + "\"" + found());
  }

  std::string found() const {
    if (atEnd()) return " at the end";
    const char c = text_[at_];
    // An opening bracket gets a hint that the value is not quoted text.
    if (c == '(' || c == '{' || c == '<') return ": a value that is not text";
    return "";
  }

  std::optional<int> hexDigit(char c) const {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
  }

  // The UTF-16 unit of "\Uxxxx" at `at_` (just after the backslash).
  std::optional<char16_t> unit() {
    // at_ points at the 'U'; five characters are needed, the 'U' and four hex digits.
    if (at_ + 5 > text_.size() || text_[at_] != 'U') return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 1; i <= 4; ++i) {
      const auto digit = hexDigit(text_[at_ + i]);
      if (!digit) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(*digit);
    }
    at_ += 5;
    return static_cast<char16_t>(value);
  }

  bool unicodeEscape(std::string& out) {
    const std::optional<char16_t> first = unit();
    if (!first) return fail("\\U needs four hex digits");
    // A low surrogate is accepted only as the second half of a pair.
    if (*first >= 0xDC00 && *first <= 0xDFFF) return fail("lone low surrogate");
    if (*first < 0xD800 || *first > 0xDBFF) {
      out += unicode::fromCodePoint(*first);
      return true;
    }
    // A high surrogate must be followed directly by a second \U escape.
    if (text_.substr(at_, 1) != "\\") return fail("high surrogate without its pair");
    ++at_;
    const std::optional<char16_t> second = unit();
    if (!second || *second < 0xDC00 || *second > 0xDFFF) return fail("high surrogate without its pair");
    // For example, D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    const char32_t cp = 0x10000 + ((static_cast<char32_t>(*first) - 0xD800) << 10) + (*second - 0xDC00);
    out += unicode::fromCodePoint(cp);
    return true;
  }

  std::optional<std::string> quoted(const char* what) {
    if (atEnd() || text_[at_] != '"') {
      fail(std::string("expected ") + what + found());
      return std::nullopt;
    }
    ++at_;
    std::string out;
    while (true) {
      // Plain runs are copied in one piece up to a quote, a backslash or a newline.
      const auto stop = text_.find_first_of("\"\\\n", at_);
      if (stop == std::string_view::npos) {
        fail("text not closed");
        return std::nullopt;
      }
      out += text_.substr(at_, stop - at_);
      at_ = stop + 1;
      const char c = text_[stop];
      if (c == '"') break;
      // A raw newline stays in the text and is counted for messages.
      if (c == '\n') {
        ++line_;
        out += '\n';
        continue;
      }
      // A backslash as the last byte leaves the text unclosed.
      if (atEnd()) {
        fail("text not closed");
        return std::nullopt;
      }
      switch (text_[at_]) {
        case '"':
          out += '"';
          ++at_;
          break;
        case '\\':
          out += '\\';
          ++at_;
          break;
        case 'n':
          out += '\n';
          ++at_;
          break;
        case 't':
          out += '\t';
          ++at_;
          break;
        case 'r':
          out += '\r';
          ++at_;
          break;
        case 'U':
          if (!unicodeEscape(out)) return std::nullopt;
          break;
        // Any escape not listed here fails the whole parse.
        default: fail(std::string("unknown escape \\") + text_[at_]); return std::nullopt;
      }
    }
    return out;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::string error_;
};

}  // namespace

Result<Table> parse(std::string_view contents) {
  // Reader then works on bytes that are already known to be valid UTF-8.
  if (!unicode::isValidUtf8(contents)) return failure("not UTF-8");
  Reader reader(contents);
  std::optional<Table> table = reader.read();
  if (!table) return failure(reader.error());
  return std::move(*table);
}

}  // namespace platform::strings_file
