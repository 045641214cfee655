/*
 * Finds "${key}" references in source and layout text and reports each with its "path:line".
 * Comments are first overwritten with spaces (C++ comments for .h and .cpp paths, XML comments
 * otherwise), keeping newlines so a line count taken on the blanked text matches the original. The
 * scan then takes each "${", extends it over key characters and accepts it only when it ends in
 * '}' with no space at either edge. The tree variant gathers matching regular files, sorts their
 * paths for a stable order, reads each and concatenates the results.
 */
#include "key_references.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "lang_file_reader.h"

namespace rm::test {
namespace {

// Space is allowed so keys such as "reverse phase" match; a leading or trailing space is rejected
// later by the caller.
bool key_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == ' '; }

// Replaces the characters of [from, to) with spaces, keeping line breaks so lines still count.
void blank(std::string& s, std::size_t from, std::size_t to) {
  // The `i < s.size()` bound lets callers pass an end past the text.
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    if (s[i] != '\n') s[i] = ' ';
  }
}

// Only texts can reach the user; a "${key}" inside a comment is an example, not a use.
std::string without_cpp_comments(std::string_view text) {
  std::string s(text);
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 2, "//") == 0) {
      const std::size_t end = s.find('\n', i);
      blank(s, i, end == std::string::npos ? s.size() : end);
      i = end == std::string::npos ? s.size() : end;
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? s.size() : end + 2;
      blank(s, i, stop);
      i = stop;
    } else if (s.compare(i, 2, "R\"") == 0) {
      const std::size_t open = s.find('(', i + 2);
      // With no '(' the remaining text is left as it is.
      if (open == std::string::npos) break;
      std::string close(1, ')');
      close.append(s, i + 2, open - i - 2);
      close.push_back('"');
      const std::size_t end = s.find(close, open);
      i = end == std::string::npos ? s.size() : end + close.size();
    } else if (s[i] == '"' || s[i] == '\'') {
      const char quote = s[i++];
      while (i < s.size() && s[i] != quote && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
      // Steps past the closing quote.
      ++i;
    } else {
      ++i;
    }
  }
  return s;
}

std::string without_xml_comments(std::string_view text) {
  std::string s(text);
  std::size_t i = 0;
  while ((i = s.find("<!--", i)) != std::string::npos) {
    const std::size_t end = s.find("-->", i + 4);
    const std::size_t stop = end == std::string::npos ? s.size() : end + 3;
    blank(s, i, stop);
    i = stop;
  }
  return s;
}

bool is_cpp(const std::string& path) { return path.ends_with(".h") || path.ends_with(".cpp"); }

}  // namespace

std::vector<KeyReference> find_key_references(std::string_view original, const std::string& path) {
  const std::string uncommented = is_cpp(path) ? without_cpp_comments(original) : without_xml_comments(original);
  const std::string_view text = uncommented;
  std::vector<KeyReference> refs;
  std::size_t pos = 0;
  while ((pos = text.find("${", pos)) != std::string_view::npos) {
    std::size_t end = pos + 2;
    while (end < text.size() && key_char(text[end])) ++end;
    const std::string_view key = text.substr(pos + 2, end - pos - 2);
    const bool closed = end < text.size() && text[end] == '}';
    if (closed && !key.empty() && key.front() != ' ' && key.back() != ' ') {
      // Line = 1 + newlines before the match; this is right because blanking keeps every newline.
      const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
      refs.push_back({std::string(key), path + ":" + std::to_string(line)});
    }
    // Advances by two, not to `end`, so a "${" nested inside a rejected candidate is still tried,
    // e.g. "${${a}" yields "a".
    pos += 2;
  }
  return refs;
}

std::vector<KeyReference> find_key_references_in_tree(const std::string& dir,
                                                      const std::vector<std::string>& suffixes) {
  namespace fs = std::filesystem;
  std::vector<KeyReference> refs;
  std::error_code ec;
  // The error_code overloads report problems through `ec` instead of exceptions; a missing or
  // unreadable directory gives an empty list.
  if (!fs::is_directory(dir, ec)) return refs;
  std::vector<fs::path> files;
  // Iteration stops at the first filesystem error.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    for (const auto& suffix : suffixes) {
      if (name.ends_with(suffix)) {
        files.push_back(it->path());
        break;
      }
    }
  }
  // Sorting fixes the order of the results regardless of directory order.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string content;
    // Files that cannot be read are skipped.
    if (!read_whole_file(file.string(), content)) continue;
    auto found = find_key_references(content, file.string());
    refs.insert(refs.end(), found.begin(), found.end());
  }
  return refs;
}

}  // namespace rm::test
