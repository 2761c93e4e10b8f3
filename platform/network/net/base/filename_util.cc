/*
 * Converts between "file" URLs and paths, and picks a file name for a download. The URL reader
 * splits the path before decoding it, so an encoded separator cannot create a new component. The
 * download name is sought in several sources in turn, each cleaned by SanitizeName before it is
 * tested, so a source that holds nothing usable gives way to the next. No state is kept between
 * calls.
 */
#include "platform/network/net/base/filename_util.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace net {
namespace {

// Returns -1 for a character that is not a hex digit, which the decoders use to leave a malformed
// escape as it stands.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// One path component decoded; false when it decodes to a NUL or a
// separator, which a component cannot hold.
bool DecodeComponent(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must be present: "a%20b" becomes "a b", while the "%" of "100%" is kept
    // literally.
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      if (c == '\0' || c == '/' || c == '\\') {
        return false;
      }
    }
    out->push_back(c);
  }
  return true;
}

}  // namespace

bool FileURLToFilePath(const GURL& url, base::FilePath* file_path) {
  if (!url.is_valid() || !url.SchemeIs("file") ||
      !(url.host().empty() || url.host() == "localhost")) {
    return false;
  }
  if (url.path().empty()) {
    return false;
  }
  std::vector<std::string> components;
  std::string_view rest = url.path();
  while (!rest.empty()) {
    const size_t separator = rest.find_first_of("/\\");
    std::string_view raw = rest.substr(0, separator);
    rest = separator == std::string_view::npos ? std::string_view()
                                               : rest.substr(separator + 1);
    std::string component;
    if (!DecodeComponent(raw, &component)) {
      return false;
    }
    // These tests see the decoded text, so "%2E%2E" acts as "..". Empty components come from
    // doubled or trailing slashes: "/a//b/" gives "/a/b".
    if (component.empty() || component == ".") {
      continue;
    }
    if (component == "..") {
      // At the root there is nothing to remove, so "/../a" gives "/a".
      if (!components.empty()) {
        components.pop_back();
      }
      continue;
    }
    components.push_back(std::move(component));
  }
  std::string path;
  for (const std::string& component : components) {
    path += '/';
    path += component;
  }
  *file_path = base::FilePath(path.empty() ? "/" : path);
  return true;
}

GURL FilePathToFileURL(const base::FilePath& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string spec = "file://";
  for (char c : path.value()) {
    // The unsigned copy keeps bytes from 0x80 up positive; a negative char would index outside
    // kHex.
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool alphanumeric = (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alphanumeric || c == '/' || c == '-' || c == '.' || c == '_' ||
        c == '~' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' ||
        c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' ||
        c == ':' || c == '@') {
      spec.push_back(c);
    } else {
      // "%", "?" and "#" are encoded too, since otherwise they would start an escape, a query or a
      // fragment. A space, 0x20, becomes "%20".
      spec.push_back('%');
      spec.push_back(kHex[byte >> 4]);
      spec.push_back(kHex[byte & 15]);
    }
  }
  return GURL(spec);
}

namespace {

// Unlike DecodeComponent this accepts decoded separators and NULs; its results go through
// SanitizeName, which cuts or replaces them.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 +
                                      HexValue(text[i + 2])));
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of `name` among the header's ";"-separated parameters, quotes
// removed; empty when absent.
std::string DispositionParameter(std::string_view header,
                                 std::string_view name) {
  // What precedes the first ";" is the disposition type and is skipped. A header without a ";" has
  // no parameters.
  size_t start = header.find(';');
  while (start != std::string_view::npos) {
    size_t end = start + 1;
    bool quoted = false;
    // A ";" inside quotes does not end the parameter: in `attachment; filename="a;b.txt"` the
    // value is a;b.txt. An unclosed quote runs to the end of the header.
    while (end < header.size() && (quoted || header[end] != ';')) {
      if (header[end] == '"') {
        quoted = !quoted;
      }
      ++end;
    }
    std::string_view part =
        TrimSpaces(header.substr(start + 1, end - start - 1));
    const size_t equals = part.find('=');
    if (equals != std::string_view::npos) {
      std::string key(TrimSpaces(part.substr(0, equals)));
      for (char& c : key) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      std::string_view value = TrimSpaces(part.substr(equals + 1));
      // The key was lowered but `name` was not, so callers must pass it in lower case. The first
      // match wins.
      if (key == name) {
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
          value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
      }
    }
    start = end < header.size() ? end : std::string_view::npos;
  }
  return {};
}

std::string NameFromDisposition(const std::string& header) {
  const std::string extended = DispositionParameter(header, "filename*");
  // The value has the form charset''text, with nothing between the quotes: "UTF-8''a%20b.txt"
  // gives "a b.txt". Another form or charset falls back to the plain filename below.
  const size_t quote = extended.find("''");
  if (quote != std::string::npos) {
    std::string charset = extended.substr(0, quote);
    for (char& c : charset) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (charset == "utf-8") {
      return PercentDecode(std::string_view(extended).substr(quote + 2));
    }
  }
  return DispositionParameter(header, "filename");
}

std::string SanitizeName(std::string name) {
  // Both kinds of separator count on every platform, so "../../a.txt" and "dir\a.txt" each leave
  // "a.txt".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) {
    name = name.substr(slash + 1);
  }
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
    if (u < 0x20 || u == 0x7f ||
        std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  const size_t first = name.find_first_not_of(". ");
  // A name such as ".." has nothing left, and the empty result sends the caller to its next
  // source.
  if (first == std::string::npos) {
    return {};
  }
  const size_t last = name.find_last_not_of(". ");
  return name.substr(first, last - first + 1);
}

}  // namespace

base::FilePath GenerateFileName(const GURL& url,
                                const std::string& content_disposition,
                                const std::string& /*referrer_charset*/,
                                const std::string& suggested_name,
                                const std::string& /*mime_type*/,
                                const std::string& default_name) {
  std::string name = SanitizeName(NameFromDisposition(content_disposition));
  if (name.empty()) {
    name = SanitizeName(suggested_name);
  }
  if (name.empty() && url.is_valid()) {
    const std::string& path = url.path();
    const size_t slash = path.find_last_of('/');
    // Decoding comes before cleaning, so an encoded separator is cut as well: "a%2Fb.txt" becomes
    // "a/b.txt" and then "b.txt".
    name = SanitizeName(PercentDecode(
        slash == std::string::npos ? path : path.substr(slash + 1)));
    // A path ending in "/" has an empty last component, so the host names the file.
    if (name.empty()) {
      name = SanitizeName(url.host());
    }
  }
  if (name.empty()) {
    name = SanitizeName(default_name);
  }
  if (name.empty()) {
    // Guarantees a name that is not empty, even when default_name is empty or is cleaned away.
    name = "download";
  }
  return base::FilePath(name);
}

}  // namespace net
