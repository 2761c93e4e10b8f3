#include "platform/network/url/gurl.h"

#include <optional>
#include <utility>

#include "platform/base/strings/string_util.h"
#include "platform/network/url/parser/url_parser.h"
#include "platform/network/url/url_util.h"

namespace {

// A registered standard scheme is parsed under this special scheme's name
// and given its own name back after.
constexpr std::string_view kStandIn = "http";
// Parsed under this name too when the first parse shows no port: its other
// default port tells whether the text named port 80.
constexpr std::string_view kSecondStandIn = "https";

bool IsSpecialScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" ||
         scheme == "wss" || scheme == "ftp" || scheme == "file";
}

bool IsAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char c) {
  return IsAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// The text as the parser first reads it: without leading and trailing
// controls and spaces, without tabs and line breaks.
std::string Clean(std::string_view input) {
  auto is_c0_or_space = [](char c) {
    return static_cast<unsigned char>(c) <= ' ';
  };
  while (!input.empty() && is_c0_or_space(input.front())) {
    input.remove_prefix(1);
  }
  while (!input.empty() && is_c0_or_space(input.back())) {
    input.remove_suffix(1);
  }
  std::string text;
  text.reserve(input.size());
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') {
      text += c;
    }
  }
  return text;
}

// The lower-cased scheme `text` starts with; empty for a relative text.
std::string LeadingScheme(std::string_view text) {
  if (text.empty() || !IsAsciiAlpha(text[0])) {
    return {};
  }
  size_t end = 1;
  while (end < text.size() && IsSchemeChar(text[end])) {
    ++end;
  }
  if (end == text.size() || text[end] != ':') {
    return {};
  }
  return base::ToLowerASCII(text.substr(0, end));
}

// A scheme registered as standard outside the special ones.
bool IsRegisteredStandard(std::string_view scheme) {
  return !scheme.empty() && !IsSpecialScheme(scheme) &&
         url::FindStandardScheme(scheme).has_value();
}

// `text` (starting with a scheme of `scheme_size` characters) under
// another scheme name.
std::string Rename(std::string_view text,
                   size_t scheme_size,
                   std::string_view scheme) {
  return std::string(scheme) + std::string(text.substr(scheme_size));
}

struct Parts {
  std::string href;
  std::string scheme;
  std::string username;
  std::string password;
  std::string host;
  std::string port;
  std::string path;
  std::string query;
  std::string fragment;
  bool has_query = false;
  bool has_fragment = false;
};

std::optional<Parts> RunParser(std::string_view input,
                               const std::string* base) {
  VireoParsedUrl parsed;
  const bool valid = vireo_url_parse(
      reinterpret_cast<const uint8_t*>(input.data()), input.size(),
      base ? reinterpret_cast<const uint8_t*>(base->data()) : nullptr,
      base ? base->size() : 0, &parsed);
  if (!valid) {
    return std::nullopt;
  }
  const std::string_view href(reinterpret_cast<const char*>(parsed.href),
                              parsed.href_len);
  auto part = [&](const VireoUrlSpan& span) {
    return std::string(href.substr(span.begin, span.len));
  };
  // A path that begins with an empty segment, without a host, is written
  // after "/." so that the serialization reads back as the same URL (the
  // crate would write it as a host).
  std::string serialization(href);
  const std::string_view path = href.substr(parsed.path.begin, parsed.path.len);
  if (!parsed.has_host && path.size() > 1 && path.substr(0, 2) == "//") {
    serialization.insert(parsed.path.begin, "/.");
  }
  Parts parts{.href = std::move(serialization),
              .scheme = part(parsed.scheme),
              .username = part(parsed.username),
              .password = part(parsed.password),
              .host = part(parsed.host),
              .port = part(parsed.port),
              .path = part(parsed.path),
              .query = part(parsed.query),
              .fragment = part(parsed.fragment),
              .has_query = parsed.has_query,
              .has_fragment = parsed.has_fragment};
  vireo_url_free(parsed.href, parsed.href_len);
  return parts;
}

// Parts of a URL of a registered standard scheme, its own or its base's:
// the input (when it names its scheme) and the base are parsed under a
// stand-in's name, and the URL gets `scheme` back.
std::optional<Parts> ParseRegistered(const std::string& input,
                                     const std::string* base,
                                     const std::string& scheme) {
  auto rename = [&](std::string_view text, std::string_view stand_in) {
    return Rename(text, LeadingScheme(text).size(), stand_in);
  };
  auto parse = [&](std::string_view stand_in) {
    const std::string text =
        LeadingScheme(input).empty() ? input : rename(input, stand_in);
    std::optional<std::string> renamed_base;
    if (base) {
      renamed_base = rename(*base, stand_in);
    }
    return RunParser(text, base ? &*renamed_base : nullptr);
  };
  std::optional<Parts> parts = parse(kStandIn);
  if (!parts) {
    return parts;
  }
  // The stand-in drops its default port, which is no default here.
  if (parts->port.empty()) {
    if (std::optional<Parts> second = parse(kSecondStandIn)) {
      parts->port = std::move(second->port);
    }
  }
  parts->scheme = scheme;
  std::string href = scheme + "://";
  if (!parts->username.empty() || !parts->password.empty()) {
    href += parts->username;
    if (!parts->password.empty()) {
      href += ":" + parts->password;
    }
    href += "@";
  }
  href += parts->host;
  if (!parts->port.empty()) {
    href += ":" + parts->port;
  }
  href += parts->path;
  if (parts->has_query) {
    href += "?" + parts->query;
  }
  if (parts->has_fragment) {
    href += "#" + parts->fragment;
  }
  parts->href = std::move(href);
  return parts;
}

}  // namespace

GURL::GURL(std::string_view spec) {
  Parse(spec, nullptr);
}

void GURL::Parse(std::string_view input, const GURL* base) {
  spec_ = std::string(input);
  const std::string text = Clean(input);
  const std::string scheme = LeadingScheme(text);
  // A text naming its own scheme reads its base only under that same
  // scheme, and a relative text only with a base.
  if (base && (!base->valid_ || (!scheme.empty() && scheme != base->scheme_))) {
    base = nullptr;
  }
  if (scheme.empty() && !base) {
    return;
  }
  const std::string& effective = scheme.empty() ? base->scheme_ : scheme;
  const std::string* base_spec = base ? &base->spec_ : nullptr;
  std::optional<Parts> parts = IsRegisteredStandard(effective)
                                   ? ParseRegistered(text, base_spec, effective)
                                   : RunParser(text, base_spec);
  if (!parts) {
    return;
  }
  valid_ = true;
  spec_ = std::move(parts->href);
  scheme_ = std::move(parts->scheme);
  username_ = std::move(parts->username);
  password_ = std::move(parts->password);
  host_ = std::move(parts->host);
  port_ = std::move(parts->port);
  path_ = std::move(parts->path);
  query_ = std::move(parts->query);
  ref_ = std::move(parts->fragment);
  has_query_ = parts->has_query;
  has_ref_ = parts->has_fragment;
}

GURL GURL::GetAsReferrer() const {
  if (!valid_ || (!SchemeIs("http") && !SchemeIs("https"))) {
    return GURL();
  }
  std::string spec = scheme_ + "://" + host_;
  if (!port_.empty()) {
    spec += ":" + port_;
  }
  spec += path_;
  if (has_query_) {
    spec += "?" + query_;
  }
  return GURL(spec);
}

GURL GURL::GetWithoutRef() const {
  if (!valid_ || !has_ref_) {
    return *this;
  }
  // The serialization ends with '#' and the fragment.
  return GURL(
      std::string_view(spec_).substr(0, spec_.size() - ref_.size() - 1));
}

std::string GURL::ExtractFileName() const {
  size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

GURL GURL::Resolve(std::string_view relative) const {
  GURL resolved;
  resolved.Parse(relative, this);
  return resolved;
}
