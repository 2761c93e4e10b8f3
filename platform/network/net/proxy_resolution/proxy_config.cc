/*
 * Builds proxy settings from a rule string, environment variables or a preference dictionary, and
 * tells for a URL which proxies to use. Resolve settles script and auto-detect settings itself and
 * hands the rest to ProxyRules::Apply, which checks the bypass rules and then picks a list by
 * scheme. `type` steers that choice: while it is EMPTY the lists are ignored, so code that fills a
 * list must set it too.
 */
#include "platform/network/net/proxy_resolution/proxy_config.h"

#include <optional>

#include "platform/base/environment.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"

namespace net {

namespace {

// The variable in lower case when set and not empty, else in upper case.
std::string ReadEnvironment(base::Environment* environment,
                            std::string_view name) {
  std::string value;
  if (environment->GetVar(name, &value) && !value.empty())
    return value;
  if (environment->GetVar(base::ToUpperASCII(name), &value))
    return value;
  return std::string();
}

}  // namespace

ProxyInfo::ProxyInfo() = default;
ProxyInfo::ProxyInfo(const ProxyInfo&) = default;
ProxyInfo& ProxyInfo::operator=(const ProxyInfo&) = default;
ProxyInfo::~ProxyInfo() = default;

ProxyConfig::ProxyRules::ProxyRules() = default;
ProxyConfig::ProxyRules::ProxyRules(const ProxyRules&) = default;
ProxyConfig::ProxyRules& ProxyConfig::ProxyRules::operator=(const ProxyRules&) =
    default;
ProxyConfig::ProxyRules::~ProxyRules() = default;

// Clears the lists and `type` but not `bypass_rules`, which callers parse separately. The first
// entry that yields a proxy settles the type, and entries of the other kind are then ignored:
// "a:80;http=b:80" uses a:80 for all schemes, while "http=b:80;a:80" drops a:80.
void ProxyConfig::ProxyRules::ParseFromString(std::string_view rules) {
  type = Type::EMPTY;
  single_proxies = ProxyList();
  proxies_for_http = ProxyList();
  proxies_for_https = ProxyList();
  proxies_for_ftp = ProxyList();
  fallback_proxies = ProxyList();

  for (std::string_view entry : base::SplitStringPiece(
           rules, ";", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    const size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      // A list for every scheme; the first such list wins.
      if (type == Type::EMPTY) {
        single_proxies.SetFromUriList(entry, ProxyServer::SCHEME_HTTP);
        // An entry that yields no proxy leaves the type EMPTY, so a later entry can still decide
        // it.
        if (!single_proxies.IsEmpty())
          type = Type::SINGLE_PROXY;
      }
      continue;
    }
    const std::string scheme = base::ToLowerASCII(
        base::TrimWhitespaceASCII(entry.substr(0, equals), base::TRIM_ALL));
    const std::string_view list = entry.substr(equals + 1);
    ProxyList* target = nullptr;
    ProxyServer::Scheme default_scheme = ProxyServer::SCHEME_HTTP;
    if (scheme == "http") {
      target = &proxies_for_http;
    } else if (scheme == "https") {
      target = &proxies_for_https;
    } else if (scheme == "ftp") {
      target = &proxies_for_ftp;
    } else if (scheme == "socks") {
      // "socks" names no URL scheme: its list serves URLs whose own scheme has no list.
      target = &fallback_proxies;
      default_scheme = ProxyServer::SCHEME_SOCKS4;
    } else {
      continue;
    }
    if (type == Type::SINGLE_PROXY)
      continue;
    target->SetFromUriList(list, default_scheme);
    if (!target->IsEmpty())
      type = Type::PROXY_PER_SCHEME;
  }
}

// With "http=a:80;socks=b:1080", an http URL gets a:80 and an https URL gets b:1080, because the
// https list is empty. Bypass rules are checked before either kind of list.
void ProxyConfig::ProxyRules::Apply(const GURL& url, ProxyInfo* result) const {
  if (type == Type::EMPTY || bypass_rules.Matches(url)) {
    result->UseDirect();
    return;
  }
  if (type == Type::SINGLE_PROXY) {
    result->UseProxyList(single_proxies);
    return;
  }
  const ProxyList* list = nullptr;
  if (url.SchemeIs("http") || url.SchemeIs("ws"))
    list = &proxies_for_http;
  else if (url.SchemeIs("https") || url.SchemeIs("wss"))
    list = &proxies_for_https;
  else if (url.SchemeIs("ftp"))
    list = &proxies_for_ftp;
  // `list` is still null for a scheme not named above, so the null test has to come first. Such
  // URLs share the fallback list with schemes whose list is empty, and go direct when that is
  // empty too.
  if (!list || list->IsEmpty())
    list = &fallback_proxies;
  if (list->IsEmpty())
    result->UseDirect();
  else
    result->UseProxyList(*list);
}

ProxyConfig::ProxyConfig() = default;
ProxyConfig::ProxyConfig(const ProxyConfig&) = default;
ProxyConfig& ProxyConfig::operator=(const ProxyConfig&) = default;
ProxyConfig::~ProxyConfig() = default;

ProxyConfig ProxyConfig::CreateDirect() {
  return ProxyConfig();
}

ProxyConfig ProxyConfig::CreateAutoDetect() {
  ProxyConfig config;
  config.auto_detect_ = true;
  return config;
}

ProxyConfig ProxyConfig::CreateFromCustomPacURL(const GURL& pac_url,
                                                bool mandatory) {
  ProxyConfig config;
  config.pac_url_ = pac_url;
  config.pac_mandatory_ = mandatory;
  return config;
}

// The scheme's own variable wins and "all_proxy" fills the gaps. With http_proxy=a:80 and
// all_proxy=b:81, http URLs use a:80, while https and ftp URLs use b:81. Without "all_proxy" there
// is no fallback list, and ftp URLs go direct.
ProxyConfig ProxyConfig::FromEnvironment(base::Environment* environment) {
  ProxyConfig config;
  ProxyRules& rules = config.proxy_rules_;
  const std::string all = ReadEnvironment(environment, "all_proxy");
  const std::string http = ReadEnvironment(environment, "http_proxy");
  const std::string https = ReadEnvironment(environment, "https_proxy");
  if (!http.empty())
    rules.proxies_for_http.SetFromUriList(http, ProxyServer::SCHEME_HTTP);
  if (!https.empty())
    rules.proxies_for_https.SetFromUriList(https, ProxyServer::SCHEME_HTTP);
  if (!all.empty()) {
    ProxyList every;
    every.SetFromUriList(all, ProxyServer::SCHEME_HTTP);
    // Tests the parsed list, not the variable, so a value that yields no proxy also gives way to
    // "all_proxy".
    if (rules.proxies_for_http.IsEmpty())
      rules.proxies_for_http = every;
    if (rules.proxies_for_https.IsEmpty())
      rules.proxies_for_https = every;
    rules.fallback_proxies = every;
  }
  if (!rules.proxies_for_http.IsEmpty() || !rules.proxies_for_https.IsEmpty() ||
      !rules.fallback_proxies.IsEmpty()) {
    // The lists were filled without ProxyRules::ParseFromString, which would have set the type;
    // left EMPTY, Apply would send every URL direct.
    rules.type = ProxyRules::Type::PROXY_PER_SCHEME;
  }
  const std::string no_proxy = ReadEnvironment(environment, "no_proxy");
  // Applies when "*" is the whole value, and drops the proxies gathered above.
  if (base::TrimWhitespaceASCII(no_proxy, base::TRIM_ALL) == "*") {
    // Everything goes direct.
    return ProxyConfig();
  }
  rules.bypass_rules.ParseFromString(
      no_proxy, ProxyBypassRules::ParseFormat::kHostnameSuffixMatching);
  return config;
}

// "mode" selects the source; a missing or unknown mode falls through to the environment. Missing
// strings are read as empty, so "fixed_servers" without "server" leaves the rules EMPTY and Apply
// sends URLs direct.
ProxyConfig ProxyConfig::FromPrefDictionary(const base::Value::Dict& dict,
                                            base::Environment* environment) {
  const std::string* mode = dict.FindString("mode");
  const std::string mode_name = mode ? *mode : std::string();
  if (mode_name == "direct")
    return CreateDirect();
  if (mode_name == "auto_detect")
    return CreateAutoDetect();
  if (mode_name == "pac_script") {
    const std::string* url = dict.FindString("pac_url");
    const std::optional<bool> mandatory = dict.FindBool("pac_mandatory");
    return CreateFromCustomPacURL(GURL(url ? *url : std::string()),
                                  mandatory.value_or(false));
  }
  if (mode_name == "fixed_servers") {
    ProxyConfig config;
    const std::string* server = dict.FindString("server");
    const std::string* bypass = dict.FindString("bypass_list");
    config.proxy_rules_.ParseFromString(server ? *server : std::string());
    config.proxy_rules_.bypass_rules.ParseFromString(bypass ? *bypass
                                                            : std::string());
    return config;
  }
  return FromEnvironment(environment);
}

// False means that no answer could be given, and `*result` is then untouched. The mandatory case
// must be tested first, since the next test also accepts a script URL and would send the request
// direct.
bool ProxyConfig::Resolve(const GURL& url, ProxyInfo* result) const {
  // No script engine runs here: scripts that may fail fall back to direct.
  if (has_pac_url() && pac_mandatory_)
    return false;
  if (has_pac_url() || auto_detect_) {
    result->UseDirect();
    return true;
  }
  proxy_rules_.Apply(url, result);
  return true;
}

}  // namespace net
