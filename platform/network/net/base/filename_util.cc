#include "platform/network/net/base/filename_util.h"

#include <string>
#include <string_view>
#include <vector>

namespace net {
namespace {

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
    if (component.empty() || component == ".") {
      continue;
    }
    if (component == "..") {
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
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool alphanumeric = (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alphanumeric || c == '/' || c == '-' || c == '.' || c == '_' ||
        c == '~' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' ||
        c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' ||
        c == ':' || c == '@') {
      spec.push_back(c);
    } else {
      spec.push_back('%');
      spec.push_back(kHex[byte >> 4]);
      spec.push_back(kHex[byte & 15]);
    }
  }
  return GURL(spec);
}

}  // namespace net
