#include "platform/network/net/base/mime_util.h"

#include <string_view>

#include "platform/base/strings/string_util.h"

namespace net {
namespace {

struct MimeEntry {
  std::string_view extension;
  std::string_view type;
};

// The types pages and applications load most.
constexpr MimeEntry kMimeTypes[] = {
    {"html", "text/html"},        {"htm", "text/html"},
    {"shtml", "text/html"},       {"xhtml", "application/xhtml+xml"},
    {"css", "text/css"},          {"js", "text/javascript"},
    {"mjs", "text/javascript"},   {"cjs", "text/javascript"},
    {"json", "application/json"}, {"map", "application/json"},
    {"txt", "text/plain"},        {"text", "text/plain"},
    {"md", "text/markdown"},      {"csv", "text/csv"},
    {"xml", "text/xml"},          {"svg", "image/svg+xml"},
    {"png", "image/png"},         {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"},       {"ico", "image/x-icon"},
    {"bmp", "image/bmp"},         {"avif", "image/avif"},
    {"wasm", "application/wasm"}, {"pdf", "application/pdf"},
    {"zip", "application/zip"},   {"woff", "font/woff"},
    {"woff2", "font/woff2"},      {"ttf", "font/ttf"},
    {"otf", "font/otf"},          {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},         {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},         {"flac", "audio/flac"},
    {"mp4", "video/mp4"},         {"m4v", "video/mp4"},
    {"webm", "video/webm"},       {"ogv", "video/ogg"},
};

}  // namespace

bool GetMimeTypeFromFile(const base::FilePath& path, std::string* mime_type) {
  std::string extension = path.BaseName().Extension();
  if (extension.size() < 2) {
    return false;
  }
  extension = base::ToLowerASCII(extension.substr(1));
  for (const MimeEntry& entry : kMimeTypes) {
    if (entry.extension == extension) {
      mime_type->assign(entry.type);
      return true;
    }
  }
  return false;
}

}  // namespace net
