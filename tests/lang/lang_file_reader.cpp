/*
 * Strictly parses one language file. The whole content must be valid UTF-8; a BOM and an XML
 * declaration (which, if it names an encoding, must name UTF-8) are skipped, then one <language
 * name="..."> root may hold only comments and <text key="...">…</text> entries. A Scanner walks
 * the content once, counting lines and keeping only the first error; every step returns false on
 * failure, and callers stop at the first false. single_attribute and parse_text_entry drive the
 * Scanner for one tag or entry, and a set of keys rejects duplicates.
 */
#include "lang_file_reader.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace rm::test {
namespace {

// The lead byte gives the number of continuation bytes and the smallest value that length may
// encode, so overlong forms fail: C0 80 decodes to 0, below 0x80. Stray continuation bytes and
// F8…FF fall into the else branch.
bool valid_utf8(std::string_view s, std::size_t& bad_offset) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t min_value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      min_value = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      min_value = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      min_value = 0x10000;
    } else {
      bad_offset = i;
      return false;
    }
    // Bytes i+1 … i+extra must exist, so i + extra must be below the size.
    if (i + extra >= s.size()) {
      bad_offset = i;
      return false;
    }
    // `0x3F >> extra` masks the lead byte's payload: 0x1F, 0x0F or 0x07. E4 B8 AD gives 4, then
    // 4<<6|0x38 = 0x138, then 0x138<<6|0x2D = 0x4E2D.
    std::uint32_t value = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        bad_offset = i;
        return false;
      }
      value = (value << 6) | (cc & 0x3F);
    }
    // Values past U+10FFFF and the surrogate range are not valid scalar values.
    if (value < min_value || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      bad_offset = i;
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Encodes one code point as UTF-8; the entity decoder only passes values up to 0x10FFFF that are
// not surrogates.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A cursor over the content that knows its line number and collects the first error.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  bool at_end() const { return pos_ >= s_.size(); }
  bool starts_with(std::string_view t) const { return s_.substr(pos_).starts_with(t); }
  int line() const { return line_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  bool fail(const std::string& what) {
    // Only the first message is kept, with the line where it happened; returning false lets
    // callers write `return fail(...)`.
    if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }

  // All movement goes through here, so `line_` counts every newline passed; the loop stops at the
  // end of the content.
  void advance(std::size_t n) {
    for (std::size_t k = 0; k < n && pos_ < s_.size(); ++k, ++pos_) {
      if (s_[pos_] == '\n') ++line_;
    }
  }

  bool expect(std::string_view t) {
    if (!starts_with(t)) return fail("expected \"" + std::string(t) + "\"");
    advance(t.size());
    return true;
  }

  void skip_space() {
    while (!at_end() && is_space(s_[pos_])) advance(1);
  }

  // Whitespace and comments between elements.
  bool skip_misc() {
    for (;;) {
      skip_space();
      if (!starts_with("<!--")) return true;
      const std::size_t end = s_.find("-->", pos_ + 4);
      if (end == std::string_view::npos) return fail("unterminated comment");
      // A "--" in the comment body is rejected.
      if (s_.substr(pos_ + 4, end - pos_ - 4).find("--") != std::string_view::npos) {
        return fail("\"--\" inside a comment");
      }
      // Moves past "-->".
      advance(end + 3 - pos_);
    }
  }

  bool name(std::string& out) {
    const std::size_t start = pos_;
    while (!at_end() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '-' ||
                         s_[pos_] == ':' || s_[pos_] == '.')) {
      advance(1);
    }
    if (pos_ == start) return fail("expected a name");
    out.assign(s_.substr(start, pos_ - start));
    return true;
  }

  // Character data up to the next '<' (content) or the closing quote (attribute value),
  // with the entity references decoded.
  bool chars(char stop, std::string& out) {
    out.clear();
    while (!at_end() && s_[pos_] != stop) {
      const char c = s_[pos_];
      if (c == '<') return fail("\"<\" must be written as &lt;");
      if (c == '&') {
        if (!entity(out)) return false;
        continue;
      }
      out += c;
      advance(1);
    }
    // Running out of content before the stop character is an error.
    if (at_end()) return fail(stop == '<' ? "unexpected end of file" : "unterminated attribute value");
    return true;
  }

  char peek() const { return at_end() ? '\0' : s_[pos_]; }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  bool entity(std::string& out) {
    const std::size_t semi = s_.find(';', pos_);
    // A ';' more than 10 characters on, or none, means the '&' is treated as a bare ampersand.
    if (semi == std::string_view::npos || semi - pos_ > 10) return fail("\"&\" must be written as &amp;");
    const std::string_view ref = s_.substr(pos_ + 1, semi - pos_ - 1);
    static const std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, ch] : kNamed) {
      if (ref == n) {
        out += ch;
        advance(semi + 1 - pos_);
        return true;
      }
    }
    // "#x" starts hexadecimal digits and "#" alone decimal; an uppercase 'X' is not a digit and
    // fails.
    if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      bool ok = !digits.empty();
      for (char d : digits) {
        const int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(d))
                          ? (std::tolower(static_cast<unsigned char>(d)) - 'a' + 10)
                          : -1;
        // Checking before each multiply keeps cp within uint32: at most 0x10FFFF * 16 + 15 is ever
        // formed.
        if (v < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      }
      // Zero, surrogates and values past U+10FFFF fall through to the unknown-entity error.
      if (ok && cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        append_utf8(out, cp);
        advance(semi + 1 - pos_);
        return true;
      }
    }
    return fail("unknown entity &" + std::string(ref) + ";");
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

// Reads the attributes of a start tag up to ">" and requires exactly the one named `wanted`.
bool single_attribute(Scanner& sc, const std::string& element, const std::string& wanted, std::string& value) {
  bool found = false;
  for (;;) {
    sc.skip_space();
    if (sc.peek() == '>') break;
    if (sc.starts_with("/>")) return sc.fail("<" + element + "/> must not be empty");
    std::string attr;
    if (!sc.name(attr)) return false;
    sc.skip_space();
    if (!sc.expect("=")) return false;
    sc.skip_space();
    const char quote = sc.peek();
    if (quote != '"' && quote != '\'') return sc.fail("attribute value must be quoted");
    sc.advance(1);
    std::string v;
    if (!sc.chars(quote, v)) return false;
    // Steps past the closing quote.
    sc.advance(1);
    if (attr != wanted) return sc.fail("unexpected attribute \"" + attr + "\" on <" + element + ">");
    if (found) return sc.fail("attribute \"" + attr + "\" given twice");
    found = true;
    value = v;
  }
  // Steps past the '>'.
  sc.advance(1);
  if (!found) return sc.fail("<" + element + "> needs the attribute \"" + wanted + "\"");
  return true;
}

bool parse_text_entry(Scanner& sc, LangEntry& entry) {
  // Taken before anything is consumed, so it is the line of "<text".
  entry.line = sc.line();
  if (!sc.expect("<text")) return false;
  if (!single_attribute(sc, "text", "key", entry.key)) return false;
  if (entry.key.empty()) return sc.fail("empty key");
  if (!sc.chars('<', entry.text)) return false;
  // Content stops at the first '<', which must begin "</text>"; nested elements, a raw '<' and
  // wrong end tags all end up here.
  if (!sc.starts_with("</text>")) return sc.fail("<text> may hold only characters (write \"<\" as &lt;), then </text>");
  // The length of "</text>".
  sc.advance(7);
  if (entry.text.empty()) return sc.fail("key \"" + entry.key + "\" has no text");
  return true;
}

}  // namespace

LangParseResult parse_lang_file(std::string_view content) {
  LangParseResult result;
  std::size_t bad = 0;
  // The whole content is checked before any parsing, and the failure is reported as a byte offset.
  if (!valid_utf8(content, bad)) {
    result.error = "invalid UTF-8 at byte " + std::to_string(bad);
    return result;
  }
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);

  Scanner sc(content);
  // The declaration is lowercased so "UTF-8" and "utf-8" both match; a declaration without an
  // encoding is accepted.
  if (sc.starts_with("<?xml")) {
    const std::size_t end = content.find("?>");
    if (end == std::string_view::npos) {
      result.error = "line 1: unterminated XML declaration";
      return result;
    }
    std::string decl(content.substr(0, end));
    for (char& c : decl) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (decl.find("encoding") != std::string::npos && decl.find("utf-8") == std::string::npos) {
      result.error = "line 1: the file must be declared UTF-8";
      return result;
    }
    // Moves past "?>".
    sc.advance(end + 2);
  }
  LangFile& file = result.file;
  std::set<std::string> keys;
  // The && chain stops at the first failing step; single_attribute stores the root's name.
  bool ok = sc.skip_misc() && sc.expect("<language") && single_attribute(sc, "language", "name", file.language);
  if (ok && file.language.empty()) ok = sc.fail("empty language name");
  while (ok) {
    ok = sc.skip_misc();
    // The end tag is left in place for the expect after the loop.
    if (!ok || sc.starts_with("</language>")) break;
    if (!sc.starts_with("<text")) {
      ok = sc.fail(sc.at_end() ? "missing </language>" : "only <text> entries may stand inside <language>");
      break;
    }
    LangEntry entry;
    ok = parse_text_entry(sc, entry);
    // insert reports false for a key already seen.
    if (ok && !keys.insert(entry.key).second) ok = sc.fail("key \"" + entry.key + "\" defined twice");
    if (ok) file.entries.push_back(std::move(entry));
  }
  // Only whitespace and comments may follow the root.
  if (ok) ok = sc.expect("</language>") && sc.skip_misc();
  if (ok && !sc.at_end()) ok = sc.fail("content after </language>");
  result.ok = ok;
  if (!ok) result.error = sc.error();
  return result;
}

bool read_whole_file(const std::string& path, std::string& out) {
  // Binary mode hands the bytes to the UTF-8 check unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // bad() reports a read failure during the copy.
  if (in.bad()) return false;
  out = buffer.str();
  return true;
}

}  // namespace rm::test
