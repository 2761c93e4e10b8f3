/*
 * Converts proxy settings between text and typed servers, in a URI form and a PAC form. Both
 * parsers end in FromUri: a URI list passes each entry straight to it, while a PAC entry first
 * turns its keyword into a default scheme and passes on the remainder. A parse failure is a
 * default-constructed, invalid server instead of an error, and the list setters filter those out.
 * Each setter also empties the list first, so a parse that finds nothing usable leaves an empty
 * list, which is different from a direct one.
 */
#include "platform/network/net/proxy_resolution/proxy_server.h"

#include <utility>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"

namespace net {

namespace {

// Direct and invalid servers have no port and get 0; FromUri returns for both before it asks.
int DefaultPort(ProxyServer::Scheme scheme) {
  switch (scheme) {
    case ProxyServer::SCHEME_HTTP:
      return 80;
    case ProxyServer::SCHEME_HTTPS:
      return 443;
    case ProxyServer::SCHEME_SOCKS4:
    case ProxyServer::SCHEME_SOCKS5:
      return 1080;
    default:
      return 0;
  }
}

// The whole name must match, in either case. An unknown name gives SCHEME_INVALID, so text that
// names a bad scheme fails instead of falling back to the caller's default.
ProxyServer::Scheme SchemeFromName(std::string_view name) {
  const std::string lower = base::ToLowerASCII(name);
  if (lower == "http")
    return ProxyServer::SCHEME_HTTP;
  if (lower == "https")
    return ProxyServer::SCHEME_HTTPS;
  if (lower == "socks4" || lower == "socks")
    return ProxyServer::SCHEME_SOCKS4;
  if (lower == "socks5")
    return ProxyServer::SCHEME_SOCKS5;
  if (lower == "direct")
    return ProxyServer::SCHEME_DIRECT;
  return ProxyServer::SCHEME_INVALID;
}

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

ProxyServer::ProxyServer(Scheme scheme, std::string host, int port)
    : scheme_(scheme), host_(std::move(host)), port_(port) {}

ProxyServer ProxyServer::FromUri(std::string_view uri, Scheme default_scheme) {
  uri = base::TrimWhitespaceASCII(uri, base::TRIM_ALL);
  Scheme scheme = default_scheme;
  const size_t separator = uri.find("://");
  if (separator != std::string_view::npos) {
    scheme = SchemeFromName(uri.substr(0, separator));
    uri.remove_prefix(separator + 3);
  }
  if (scheme == SCHEME_INVALID)
    return ProxyServer();
  if (scheme == SCHEME_DIRECT)
    return uri.empty() ? Direct() : ProxyServer();

  std::string_view host = uri;
  std::string_view port_text;
  // A bracketed IPv6 host holds colons of its own, so its port is looked for only after the "]".
  // "[::1]:8080" splits into the host "[::1]" and the port text ":8080".
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos)
      return ProxyServer();
    port_text = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port_text.empty() && port_text.front() != ':')
      return ProxyServer();
  } else {
    // The last colon starts the port. An IPv6 address without brackets fails below: "::1" leaves
    // the host ":", and a colon is no host character.
    const size_t colon = host.rfind(':');
    if (colon != std::string_view::npos) {
      port_text = host.substr(colon);
      host = host.substr(0, colon);
    }
    for (char c : host) {
      if (!IsHostCharacter(c))
        return ProxyServer();
    }
  }
  if (host.empty() || host == "[]")
    return ProxyServer();
  int port = DefaultPort(scheme);
  // The port text still carries its leading colon, which substr(1) removes. Port 0 and ports above
  // 65535 make the whole server invalid, so the cast to int keeps the value.
  if (!port_text.empty()) {
    unsigned value = 0;
    if (!base::StringToUint(port_text.substr(1), &value) || value == 0 ||
        value > 65535) {
      return ProxyServer();
    }
    port = static_cast<int>(value);
  }
  // Lowering the host makes servers that differ only in its case compare equal.
  return ProxyServer(scheme, base::ToLowerASCII(host), port);
}

std::string ProxyServer::ToPacString() const {
  const std::string host_port = host_ + ":" + base::NumberToString(port_);
  switch (scheme_) {
    case SCHEME_DIRECT:
      return "DIRECT";
    case SCHEME_HTTP:
      return "PROXY " + host_port;
    case SCHEME_HTTPS:
      return "HTTPS " + host_port;
    case SCHEME_SOCKS4:
      return "SOCKS " + host_port;
    case SCHEME_SOCKS5:
      return "SOCKS5 " + host_port;
    case SCHEME_INVALID:
      break;
  }
  return std::string();
}

std::string ProxyServer::ToUri() const {
  const std::string host_port = host_ + ":" + base::NumberToString(port_);
  switch (scheme_) {
    case SCHEME_DIRECT:
      return "direct://";
    case SCHEME_HTTP:
      return "http://" + host_port;
    case SCHEME_HTTPS:
      return "https://" + host_port;
    case SCHEME_SOCKS4:
      return "socks4://" + host_port;
    case SCHEME_SOCKS5:
      return "socks5://" + host_port;
    case SCHEME_INVALID:
      break;
  }
  return std::string();
}

ProxyList::ProxyList() = default;
ProxyList::ProxyList(const ProxyList&) = default;
ProxyList& ProxyList::operator=(const ProxyList&) = default;
ProxyList::~ProxyList() = default;

void ProxyList::SetFromUriList(std::string_view uris,
                               ProxyServer::Scheme default_scheme) {
  servers_.clear();
  for (std::string_view uri : base::SplitStringPiece(
           uris, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    ProxyServer server = ProxyServer::FromUri(uri, default_scheme);
    if (server.is_valid())
      servers_.push_back(std::move(server));
  }
}

void ProxyList::SetFromPacString(std::string_view pac) {
  servers_.clear();
  for (std::string_view entry : base::SplitStringPiece(
           pac, ";", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    // Without a space, find gives npos, so substr takes the whole entry as the keyword and the
    // rest stays empty, as "DIRECT" needs.
    const size_t space = entry.find(' ');
    const std::string kind = base::ToLowerASCII(entry.substr(0, space));
    const std::string_view rest = space == std::string_view::npos
                                      ? std::string_view()
                                      : entry.substr(space + 1);
    // An unknown keyword matches no branch below and leaves this server invalid, which drops the
    // entry.
    ProxyServer server;
    if (kind == "direct" && rest.empty())
      server = ProxyServer::Direct();
    else if (kind == "proxy")
      server = ProxyServer::FromUri(rest, ProxyServer::SCHEME_HTTP);
    else if (kind == "https")
      server = ProxyServer::FromUri(rest, ProxyServer::SCHEME_HTTPS);
    else if (kind == "socks" || kind == "socks4")
      server = ProxyServer::FromUri(rest, ProxyServer::SCHEME_SOCKS4);
    else if (kind == "socks5")
      server = ProxyServer::FromUri(rest, ProxyServer::SCHEME_SOCKS5);
    // A scheme inside a PAC entry is not part of the form.
    if (server.is_valid() && rest.find("://") == std::string_view::npos)
      servers_.push_back(std::move(server));
  }
}

// Replaces whatever the list held, leaving exactly the one entry that IsDirect looks for.
void ProxyList::UseDirect() {
  servers_.assign(1, ProxyServer::Direct());
}

void ProxyList::AddProxyServer(const ProxyServer& server) {
  if (server.is_valid())
    servers_.push_back(server);
}

// A list that only ends in a direct entry, such as "PROXY a:80;DIRECT", does not count.
bool ProxyList::IsDirect() const {
  return servers_.size() == 1 && servers_[0].is_direct();
}

std::string ProxyList::ToPacString() const {
  std::string text;
  for (const ProxyServer& server : servers_) {
    if (!text.empty())
      text += ";";
    text += server.ToPacString();
  }
  return text;
}

}  // namespace net
