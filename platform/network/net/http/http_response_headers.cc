/*
 * Parses a response head in one pass into a status line and a list of name/value pairs, which
 * lookups then search in order. Repeated names stay separate lines: a lookup gives the first, a
 * walk gives them all, and removal drops them all. The code and the text are cut from the status
 * line on request, so replacing that line changes both.
 */
#include "platform/network/net/http/http_response_headers.h"

#include "platform/base/strings/string_util.h"

namespace net {
namespace {

std::string_view TrimLinearWhitespace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

HttpResponseHeaders::HttpResponseHeaders(std::string_view raw) {
  bool first = true;
  while (!raw.empty()) {
    size_t end = raw.find('\n');
    std::string_view line = raw.substr(0, end);
    // A last line without "\n" must end the loop here: npos + 1 wraps to 0, which would read the
    // same line again forever.
    raw = end == std::string_view::npos ? std::string_view()
                                        : raw.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (first) {
      status_line_ = std::string(line);
      first = false;
      continue;
    }
    if (line.empty()) {
      // A blank line does not end the parse; header lines after it are still added.
      continue;
    }
    // A folded line joins the last stored header with one space: "X: a" followed by "\tb" gives "a
    // b". With no header stored yet, the line is parsed like any other.
    if ((line.front() == ' ' || line.front() == '\t') && !lines_.empty()) {
      std::string& value = lines_.back().second;
      value += ' ';
      value += TrimLinearWhitespace(line);
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      continue;
    }
    AddHeader(TrimLinearWhitespace(line.substr(0, colon)),
              TrimLinearWhitespace(line.substr(colon + 1)));
  }
}

void HttpResponseHeaders::AddHeader(std::string_view name,
                                    std::string_view value) {
  lines_.emplace_back(std::string(name), std::string(value));
}

bool HttpResponseHeaders::EnumerateHeaderLines(size_t* iter,
                                               std::string* name,
                                               std::string* value) const {
  if (*iter >= lines_.size()) {
    return false;
  }
  *name = lines_[*iter].first;
  *value = lines_[*iter].second;
  // `*iter` is the index of the next line, so removing headers in the middle of a walk would shift
  // lines past it.
  ++*iter;
  return true;
}

int HttpResponseHeaders::response_code() const {
  size_t space = status_line_.find(' ');
  // Three characters must follow the space: in "HTTP/1.1 302" it is at 8 and the size is 12, which
  // just fits.
  if (space == std::string::npos || space + 4 > status_line_.size()) {
    return -1;
  }
  int code = 0;
  for (size_t i = space + 1; i < space + 4; ++i) {
    if (status_line_[i] < '0' || status_line_[i] > '9') {
      return -1;
    }
    code = code * 10 + (status_line_[i] - '0');
  }
  return code;
}

std::string HttpResponseHeaders::GetStatusText() const {
  size_t space = status_line_.find(' ');
  // The 5 covers the space, three digits and the next space, so "HTTP/1.1 302" has no text and
  // gives an empty string.
  if (space == std::string::npos || space + 5 > status_line_.size()) {
    return std::string();
  }
  return status_line_.substr(space + 5);
}

bool HttpResponseHeaders::GetNormalizedHeader(std::string_view name,
                                              std::string* value) const {
  for (const auto& [line_name, line_value] : lines_) {
    if (base::EqualsCaseInsensitiveASCII(line_name, name)) {
      *value = line_value;
      return true;
    }
  }
  return false;
}

bool HttpResponseHeaders::HasHeader(std::string_view name) const {
  std::string value;
  return GetNormalizedHeader(name, &value);
}

void HttpResponseHeaders::RemoveHeader(std::string_view name) {
  std::erase_if(lines_,
                [name](const std::pair<std::string, std::string>& line) {
                  return base::EqualsCaseInsensitiveASCII(line.first, name);
                });
}

void HttpResponseHeaders::ReplaceStatusLine(std::string_view line) {
  status_line_ = std::string(line);
}

}  // namespace net
