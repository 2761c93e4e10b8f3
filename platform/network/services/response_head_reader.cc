/*
 * Turns the raw text of a response head into the fields of a `URLResponseHead`. The raw text is
 * checked first, for its status line and for nameless header lines, and `head` is written only
 * once both checks pass. Content-Type and Content-Length are then looked up in the parsed headers
 * rather than in the raw text. The helpers keep no state between calls.
 */
#include "platform/network/services/response_head_reader.h"

#include <cstdint>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"

namespace network {
namespace {

// "HTTP/1.1 200 OK", "HTTP/2 404": a version and a three-digit code.
bool IsStatusLine(std::string_view line) {
  if (!line.starts_with("HTTP/")) {
    return false;
  }
  const size_t space = line.find(' ');
  // Three digits must fit after the space: in "HTTP/2 404" the space is at 6 and the size is 10,
  // just enough. This also keeps the indexing below in bounds.
  if (space == std::string_view::npos || line.size() < space + 4) {
    return false;
  }
  for (size_t i = space + 1; i < space + 4; ++i) {
    if (!(line[i] >= '0' && line[i] <= '9')) {
      return false;
    }
  }
  // A fourth digit fails here, so "HTTP/1.1 2000" is refused, while a code with no reason phrase
  // passes. The caller cuts the line at '\n', so a '\r' may still follow the code.
  return line.size() == space + 4 || line[space + 4] == ' ' ||
         line[space + 4] == '\r' || line[space + 4] == '\n';
}

bool IsLinearWhitespace(char c) {
  return c == ' ' || c == '\t';
}

// Whether a header line after the status line has a colon with nothing but
// blanks before it: a field with no name, which no server may send.
bool HasNamelessHeaderLine(std::string_view raw) {
  bool first = true;
  bool after_header = false;
  while (!raw.empty()) {
    const size_t end = raw.find('\n');
    std::string_view line = raw.substr(0, end);
    raw = end == std::string_view::npos ? std::string_view()
                                        : raw.substr(end + 1);
    if (first) {
      first = false;
      continue;
    }
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      continue;
    }
    // A folded line goes on the header before it.
    if (IsLinearWhitespace(line.front()) && after_header) {
      // Skipped even if it holds a colon, since its text belongs to a value. Straight after the
      // status line there is no header to continue, so " : x" there goes on to the name check and
      // counts as nameless.
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && IsLinearWhitespace(name.front())) {
      name.remove_prefix(1);
    }
    if (name.empty()) {
      return true;
    }
    after_header = true;
  }
  return false;
}

// The MIME type and the charset parameter of a Content-Type value.
void ParseContentType(std::string_view value, mojom::URLResponseHead* head) {
  size_t end = value.find(';');
  head->mime_type = base::ToLowerASCII(
      base::TrimWhitespaceASCII(value.substr(0, end), base::TRIM_ALL));
  // `text/html; Charset="UTF-8"` gives "text/html" and "utf-8". The first charset parameter ends
  // the search; others are skipped.
  while (end != std::string_view::npos) {
    value = value.substr(end + 1);
    end = value.find(';');
    std::string_view parameter =
        base::TrimWhitespaceASCII(value.substr(0, end), base::TRIM_ALL);
    const size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !base::EqualsCaseInsensitiveASCII(
            base::TrimWhitespaceASCII(parameter.substr(0, equals),
                                      base::TRIM_ALL),
            "charset")) {
      continue;
    }
    std::string_view charset =
        base::TrimWhitespaceASCII(parameter.substr(equals + 1), base::TRIM_ALL);
    // The size check matters for a lone quote, which is both front and back.
    if (charset.size() >= 2 && charset.front() == '"' &&
        charset.back() == '"') {
      charset = charset.substr(1, charset.size() - 2);
    }
    head->charset = base::ToLowerASCII(charset);
    return;
  }
}

}  // namespace

bool ReadResponseHead(std::string_view raw, mojom::URLResponseHead* head) {
  return ReadResponseHead(raw, nullptr, head);
}

bool ReadResponseHead(std::string_view raw,
                      scoped_refptr<net::HttpResponseHeaders> headers,
                      mojom::URLResponseHead* head) {
  if (!IsStatusLine(raw.substr(0, raw.find('\n'))) ||
      HasNamelessHeaderLine(raw)) {
    return false;
  }
  head->headers = headers ? std::move(headers)
                          : base::MakeRefCounted<net::HttpResponseHeaders>(raw);
  head->mime_type.clear();
  head->charset.clear();
  head->content_length = -1;
  std::string value;
  if (head->headers->GetNormalizedHeader("content-type", &value)) {
    ParseContentType(value, head);
  }
  int64_t length = -1;
  if (head->headers->GetNormalizedHeader("content-length", &value) &&
      base::StringToInt64(base::TrimWhitespaceASCII(value, base::TRIM_ALL),
                          &length) &&
      length >= 0) {
    // Reached only for a number that parses, fits 64 bits and is not negative; otherwise the -1
    // set above stays.
    head->content_length = length;
  }
  return true;
}

}  // namespace network
