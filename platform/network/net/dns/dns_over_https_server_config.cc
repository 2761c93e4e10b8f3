#include "platform/network/net/dns/dns_over_https_server_config.h"

#include <utility>

#include "platform/network/url/gurl.h"

namespace net {
namespace {

constexpr std::string_view kDnsVariable = "dns";
constexpr std::string_view kOperators = "+#./;?&";

bool IsVariableChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '%' || c == '.';
}

// One variable of an expression, with its modifier ("*" or ":N").
bool ParseVariable(std::string_view spec, std::string_view* name) {
  size_t end = 0;
  while (end < spec.size() && IsVariableChar(spec[end])) {
    ++end;
  }
  if (end == 0) {
    return false;
  }
  *name = spec.substr(0, end);
  std::string_view modifier = spec.substr(end);
  if (modifier.empty() || modifier == "*") {
    return true;
  }
  if (modifier.front() != ':' || modifier.size() < 2 || modifier.size() > 5) {
    return false;
  }
  for (char c : modifier.substr(1)) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return modifier[1] != '0';
}

// Expands `input` with only "dns" defined (as `dns_value`); every other
// variable is undefined and expands to nothing. False for a malformed
// template. Values are put in as they are: the callers pass URL-safe text.
bool Expand(std::string_view input,
            std::string_view dns_value,
            std::string* out,
            bool* has_dns) {
  out->clear();
  size_t i = 0;
  while (i < input.size()) {
    char c = input[i];
    if (c == '}') {
      return false;
    }
    if (c != '{') {
      out->push_back(c);
      ++i;
      continue;
    }
    size_t close = input.find('}', i + 1);
    if (close == std::string_view::npos) {
      return false;
    }
    std::string_view expression = input.substr(i + 1, close - i - 1);
    if (expression.find('{') != std::string_view::npos || expression.empty()) {
      return false;
    }
    char op = 0;
    if (kOperators.find(expression.front()) != std::string_view::npos) {
      op = expression.front();
      expression.remove_prefix(1);
    }
    bool first = true;
    while (true) {
      size_t comma = expression.find(',');
      std::string_view spec = expression.substr(0, comma);
      std::string_view name;
      if (!ParseVariable(spec, &name)) {
        return false;
      }
      if (name == kDnsVariable) {
        *has_dns = true;
        if (first) {
          if (op == '?') {
            out->push_back('?');
          } else if (op == '&') {
            out->push_back('&');
          } else if (op == '/' || op == '.' || op == ';' || op == '#') {
            out->push_back(op);
          }
        } else {
          out->push_back(op == '?' || op == '&' ? '&' : ',');
        }
        if (op == '?' || op == '&' || op == ';') {
          out->append(name);
          out->push_back('=');
        }
        out->append(dns_value);
        first = false;
      }
      if (comma == std::string_view::npos) {
        break;
      }
      expression.remove_prefix(comma + 1);
    }
    i = close + 1;
  }
  return true;
}

// An https URL whose authority is a plain host name or IP literal, with at
// most a numeric port, and with no white space or control characters.
bool IsServerUrl(const std::string& spec, const GURL& url) {
  for (char c : spec) {
    if (static_cast<unsigned char>(c) <= 0x20 ||
        static_cast<unsigned char>(c) >= 0x7f) {
      return false;
    }
  }
  // The parser skips extra slashes before the host ("https:///q" names the
  // host "q"): a template names its host right after "://".
  const size_t authority = spec.find("://");
  if (authority == std::string::npos || authority + 3 == spec.size() ||
      spec[authority + 3] == '/' || spec[authority + 3] == '\\') {
    return false;
  }
  if (!url.is_valid() || !url.SchemeIs("https") || url.host().empty() ||
      !url.username().empty() || !url.password().empty()) {
    return false;
  }
  const std::string& host = url.host();
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 4) {
      return false;
    }
  } else {
    for (char c : host) {
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_')) {
        return false;
      }
    }
  }
  for (char c : url.port()) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return url.port().size() <= 5;
}

}  // namespace

DnsOverHttpsServerConfig::DnsOverHttpsServerConfig(std::string server_template,
                                                   bool use_post)
    : server_template_(std::move(server_template)), use_post_(use_post) {}

// static
std::optional<DnsOverHttpsServerConfig> DnsOverHttpsServerConfig::FromString(
    std::string_view server_template) {
  std::string empty_expansion;
  std::string filled_expansion;
  bool has_dns = false;
  if (!Expand(server_template, "", &empty_expansion, &has_dns) ||
      !Expand(server_template, "AAAB", &filled_expansion, &has_dns)) {
    return std::nullopt;
  }
  GURL empty_url(empty_expansion);
  GURL filled_url(filled_expansion);
  if (!IsServerUrl(empty_expansion, empty_url) ||
      !IsServerUrl(filled_expansion, filled_url) ||
      filled_url.host() != empty_url.host() ||
      filled_url.port() != empty_url.port()) {
    return std::nullopt;
  }
  return DnsOverHttpsServerConfig(std::string(server_template), !has_dns);
}

}  // namespace net
