#include "platform/network/url/gurl.h"

#include <cctype>

#include "platform/base/strings/string_util.h"

namespace {

bool IsSchemeChar(char c, bool first) {
  if (std::isalpha(static_cast<unsigned char>(c))) {
    return true;
  }
  return !first && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' ||
                    c == '-' || c == '.');
}

}  // namespace

GURL::GURL(std::string_view spec) : spec_(spec) {
  const size_t colon = spec.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return;
  }
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(spec[i], i == 0)) {
      return;
    }
  }
  scheme_ = base::ToLowerASCII(spec.substr(0, colon));
  std::string_view rest = spec.substr(colon + 1);
  valid_ = true;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    has_ref_ = true;
    ref_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    has_query_ = true;
    query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (!rest.starts_with("//")) {
    path_ = std::string(rest);
    return;
  }
  rest.remove_prefix(2);
  const size_t end = rest.find_first_of("/\\");
  std::string_view authority = rest.substr(0, end);
  path_ = end == std::string_view::npos ? "" : std::string(rest.substr(end));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view user_info = authority.substr(0, at);
    const size_t user_colon = user_info.find(':');
    username_ = std::string(user_info.substr(0, user_colon));
    if (user_colon != std::string_view::npos) {
      password_ = std::string(user_info.substr(user_colon + 1));
    }
    authority.remove_prefix(at + 1);
  }
  size_t port_colon = authority.rfind(':');
  if (authority.starts_with('[')) {
    // An IPv6 literal keeps its colons; a port may follow the bracket.
    const size_t bracket = authority.find(']');
    port_colon = bracket == std::string_view::npos
                     ? std::string_view::npos
                     : authority.find(':', bracket);
  }
  if (port_colon != std::string_view::npos) {
    port_ = std::string(authority.substr(port_colon + 1));
    authority = authority.substr(0, port_colon);
  }
  host_ = base::ToLowerASCII(authority);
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
  if (!has_ref_) {
    return *this;
  }
  return GURL(std::string_view(spec_).substr(0, spec_.find('#')));
}

std::string GURL::ExtractFileName() const {
  size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

GURL GURL::Resolve(std::string_view relative) const {
  GURL whole(relative);
  if (whole.is_valid() || !valid_) {
    return whole;
  }
  std::string origin =
      scheme_ + "://" + host_ + (port_.empty() ? "" : ":" + port_);
  if (relative.starts_with("/")) {
    return GURL(origin + std::string(relative));
  }
  std::string directory = path_.substr(0, path_.rfind('/') + 1);
  if (directory.empty()) {
    directory = "/";
  }
  return GURL(origin + directory + std::string(relative));
}
