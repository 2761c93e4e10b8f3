#ifndef PLATFORM_NETWORK_NET_HTTP_HTTP_RESPONSE_HEADERS_H_
#define PLATFORM_NETWORK_NET_HTTP_HTTP_RESPONSE_HEADERS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/memory/ref_counted.h"

namespace net {

// The status line and header lines of an HTTP response, in order.
class HttpResponseHeaders
    : public base::RefCountedThreadSafe<HttpResponseHeaders> {
 public:
  // `raw` is the response head: lines ended by "\r\n" or "\n", the first
  // being the status line. A line that starts with a space or a tab
  // continues the header before it.
  explicit HttpResponseHeaders(std::string_view raw);

  const std::string& GetStatusLine() const { return status_line_; }
  // The status line's code ("HTTP/1.1 302 Found" gives 302); -1 without
  // one, and its text after the code ("Found").
  int response_code() const;
  std::string GetStatusText() const;
  // The first header named `name` (in any letter case).
  bool GetNormalizedHeader(std::string_view name, std::string* value) const;
  // Appends one header line.
  void AddHeader(std::string_view name, std::string_view value);
  bool HasHeader(std::string_view name) const;
  // Removes every line named `name`.
  void RemoveHeader(std::string_view name);
  // `line` is a whole status line ("HTTP/1.1 404 Not Found").
  void ReplaceStatusLine(std::string_view line);

  // Walks the header lines: start with `*iter = 0`; false after the last.
  bool EnumerateHeaderLines(size_t* iter,
                            std::string* name,
                            std::string* value) const;

 private:
  friend class base::RefCountedThreadSafe<HttpResponseHeaders>;
  ~HttpResponseHeaders() = default;

  std::string status_line_;
  std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_HTTP_HTTP_RESPONSE_HEADERS_H_
