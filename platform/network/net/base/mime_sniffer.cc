/*
 * Picks a MIME type for a body by trying checks from the most to the least certain. Binary
 * signatures come first, then HTML tags, then an XML declaration, and only then the type the
 * response claimed. The text-or-binary guess is reached only when there was no claimed type. The
 * first check that matches writes the result and ends the search.
 */
#include "platform/network/net/base/mime_sniffer.h"

#include <algorithm>

#include "platform/base/strings/string_util.h"

namespace net {
namespace {

struct Signature {
  std::string_view magic;
  std::string_view type;
};

// Matched at the very first byte. The wasm entry gives its length because a view built from the
// bare literal would end at the leading NUL and, being empty, match every body.
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {"\xff\xd8\xff", "image/jpeg"},
    {"BM", "image/bmp"},
    {"%PDF-", "application/pdf"},
    {"PK\x03\x04", "application/zip"},
    {std::string_view("\0asm", 4), "application/wasm"},
    {"OggS", "audio/ogg"},
    {"ID3", "audio/mpeg"},
    {"wOFF", "font/woff"},
    {"wOF2", "font/woff2"},
};

// Tags that start an HTML document, matched in any letter case and
// followed by a space or ">".
constexpr std::string_view kHtmlTags[] = {
    "<!doctype html", "<html",   "<head", "<body",
    "<script",        "<iframe", "<h1",   "<div",
    "<font",          "<table",  "<a",    "<style",
    "<title",         "<b",      "<br",   "<p",
    "<!--",
};

bool LooksLikeHtml(std::string_view content) {
  size_t start = 0;
  while (start < content.size() &&
         (content[start] == ' ' || content[start] == '\t' ||
          content[start] == '\r' || content[start] == '\n')) {
    ++start;
  }
  std::string_view rest = content.substr(start);
  for (std::string_view tag : kHtmlTags) {
    // A body that ends right after the tag is passed over too, since the byte following the tag is
    // read below.
    if (rest.size() <= tag.size()) {
      continue;
    }
    if (!base::EqualsCaseInsensitiveASCII(rest.substr(0, tag.size()), tag)) {
      continue;
    }
    const char next = rest[tag.size()];
    // The following byte keeps "<b" from matching "<bar>". A comment opener needs no such
    // delimiter.
    if (tag == "<!--" || next == ' ' || next == '>') {
      return true;
    }
  }
  return false;
}

bool LooksBinary(std::string_view content) {
  return std::any_of(content.begin(), content.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast keeps UTF-8 text from looking binary.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' &&
           byte != 0x0c && byte != 0x1b;
  });
}

}  // namespace

bool SniffMimeType(std::string_view content,
                   const GURL& url,
                   const std::string& type_hint,
                   ForceSniffFileUrlsForHtml force_sniff_file_url_for_html,
                   std::string* result) {
  // Clipped before the checks, so an HTML tag or control byte past the limit has no effect.
  content = content.substr(0, std::min(content.size(), kMaxBytesToSniff));
  for (const Signature& signature : kSignatures) {
    if (content.starts_with(signature.magic)) {
      result->assign(signature.type);
      return true;
    }
  }
  // A file that claims a type of its own becomes HTML only when asked.
  const bool keep_hint =
      url.SchemeIs("file") && !type_hint.empty() &&
      force_sniff_file_url_for_html == ForceSniffFileUrlsForHtml::kDisabled;
  if (!keep_hint && LooksLikeHtml(content)) {
    result->assign("text/html");
    return true;
  }
  if (content.starts_with("<?xml")) {
    result->assign("text/xml");
    return true;
  }
  // A claimed type wins over the guess below, but not over a signature, HTML or XML match above.
  if (!type_hint.empty()) {
    result->assign(type_hint);
    return true;
  }
  result->assign(LooksBinary(content) ? "application/octet-stream"
                                      : "text/plain");
  return true;
}

}  // namespace net
