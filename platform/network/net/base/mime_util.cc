/*
 * Maps file extensions to MIME types and back through one static table, and guesses a type from a
 * body's first bytes. Both directions scan the table from the top, so its order decides the order
 * in which extensions are listed. Lookups lower-case their input first, which means table entries
 * must be written in lower case to be found. The content guess does not use the table: it tries
 * HTML tags, then binary signatures, then falls back to text or binary.
 */
#include "platform/network/net/base/mime_util.h"

#include <algorithm>
#include <array>

#include "platform/base/strings/string_util.h"

namespace net {
namespace {

struct MimeEntry {
  const char* extension;
  const char* type;
};

constexpr MimeEntry kMimeTable[] = {
    {"html", "text/html"},        {"htm", "text/html"},
    {"shtml", "text/html"},       {"xhtml", "application/xhtml+xml"},
    {"css", "text/css"},          {"js", "text/javascript"},
    {"mjs", "text/javascript"},   {"cjs", "text/javascript"},
    {"json", "application/json"}, {"map", "application/json"},
    {"txt", "text/plain"},        {"text", "text/plain"},
    {"md", "text/markdown"},      {"csv", "text/csv"},
    {"xml", "text/xml"},          {"svg", "image/svg+xml"},
    {"png", "image/png"},         {"gif", "image/gif"},
    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},       {"ico", "image/vnd.microsoft.icon"},
    {"bmp", "image/bmp"},         {"avif", "image/avif"},
    {"wasm", "application/wasm"}, {"pdf", "application/pdf"},
    {"zip", "application/zip"},   {"gz", "application/gzip"},
    {"woff", "font/woff"},        {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},          {"otf", "font/otf"},
    {"mp3", "audio/mpeg"},        {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},         {"mp4", "video/mp4"},
    {"webm", "video/webm"},
};

bool StartsWith(std::string_view content, std::string_view magic) {
  return content.size() >= magic.size() &&
         content.substr(0, magic.size()) == magic;
}

bool LooksBinary(std::string_view content) {
  // Iterating as unsigned char keeps bytes from 0x80 up out of the control range, so UTF-8 text
  // passes as text. A NUL makes the body binary.
  for (unsigned char c : content.substr(0, 512)) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' &&
        c != 0x1b) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool GetMimeTypeFromExtension(std::string_view extension, std::string* type) {
  const std::string lower = base::ToLowerASCII(extension);
  for (const MimeEntry& entry : kMimeTable) {
    if (lower == entry.extension) {
      *type = entry.type;
      return true;
    }
  }
  return false;
}

bool GetMimeTypeFromFile(const base::FilePath& path, std::string* type) {
  std::string extension = path.Extension();
  // Also protects the substr(1) below, which drops the dot and would throw on an empty view.
  if (extension.empty()) {
    return false;
  }
  return GetMimeTypeFromExtension(std::string_view(extension).substr(1), type);
}

void GetExtensionsForMimeType(std::string_view mime_type,
                              std::vector<std::string>* extensions) {
  const std::string wanted = base::ToLowerASCII(mime_type);
  const bool any_subtype = wanted.size() > 2 && wanted.ends_with("/*");
  const std::string_view top_level =
      std::string_view(wanted).substr(0, wanted.size() - 1);
  for (const MimeEntry& entry : kMimeTable) {
    const std::string_view type = entry.type;
    const bool matches =
        any_subtype ? type.starts_with(top_level) : type == wanted;
    // The search covers what the caller already had in the vector, so repeated calls with the same
    // vector add no duplicates.
    if (matches && std::find(extensions->begin(), extensions->end(),
                             entry.extension) == extensions->end()) {
      extensions->push_back(entry.extension);
    }
  }
}

std::string SniffMimeType(std::string_view content) {
  std::string_view start = content.substr(0, 512);
  size_t first = start.find_first_not_of(" \t\r\n\f");
  // A body of nothing but whitespace has no first position, and substr(npos) would throw.
  std::string_view text = first == std::string_view::npos ? std::string_view()
                                                          : start.substr(first);
  // Sixteen bytes hold the longest tag below, "<!doctype html", at 14.
  const std::string lower = base::ToLowerASCII(text.substr(0, 16));
  for (const char* tag : {"<!doctype html", "<html", "<head", "<body",
                          "<script", "<div", "<p", "<!--", "<title"}) {
    if (std::string_view(lower).starts_with(tag)) {
      return "text/html";
    }
  }
  // Signatures are matched against the untrimmed body, so leading whitespace that HTML may have
  // rules them out.
  if (StartsWith(content, "\x89PNG\r\n\x1a\n")) {
    return "image/png";
  }
  if (StartsWith(content, "GIF87a") || StartsWith(content, "GIF89a")) {
    return "image/gif";
  }
  if (StartsWith(content, "\xff\xd8\xff")) {
    return "image/jpeg";
  }
  if (StartsWith(content, "%PDF-")) {
    return "application/pdf";
  }
  // Reached only when no signature matched; a PDF header, for one, is printable and could pass for
  // text here.
  return LooksBinary(content) ? "application/octet-stream" : "text/plain";
}

// The comparison is exact: a type with parameters, such as "text/plain; charset=utf-8", is not
// sniffed.
bool ShouldSniffMimeType(std::string_view mime_type) {
  return mime_type.empty() || mime_type == "text/plain" ||
         mime_type == "application/octet-stream" ||
         mime_type == "unknown/unknown";
}

}  // namespace net
