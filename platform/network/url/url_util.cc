#include "platform/network/url/url_util.h"

#include <algorithm>

namespace url {
namespace {

std::vector<std::pair<std::string, SchemeType>>& Standard() {
  static std::vector<std::pair<std::string, SchemeType>> schemes;
  return schemes;
}
std::vector<std::string>& Secure() {
  static std::vector<std::string> schemes;
  return schemes;
}
std::vector<std::string>& Cors() {
  static std::vector<std::string> schemes;
  return schemes;
}

std::vector<std::string>& ServiceWorker() {
  static std::vector<std::string> schemes;
  return schemes;
}

std::vector<std::string>& CspBypassing() {
  static std::vector<std::string> schemes;
  return schemes;
}

std::vector<std::string>& CodeCache() {
  static std::vector<std::string> schemes;
  return schemes;
}

void AddOnce(std::vector<std::string>& list, const std::string& scheme) {
  if (std::find(list.begin(), list.end(), scheme) == list.end()) {
    list.push_back(scheme);
  }
}

}  // namespace

void AddStandardScheme(const std::string& scheme, SchemeType type) {
  for (const auto& [name, unused] : Standard()) {
    if (name == scheme) {
      return;
    }
  }
  Standard().emplace_back(scheme, type);
}

void AddSecureScheme(const std::string& scheme) {
  AddOnce(Secure(), scheme);
}

void AddCorsEnabledScheme(const std::string& scheme) {
  AddOnce(Cors(), scheme);
}

void AddCSPBypassingScheme(const std::string& scheme) {
  AddOnce(CspBypassing(), scheme);
}

void AddCodeCacheScheme(const std::string& scheme) {
  AddOnce(CodeCache(), scheme);
}

const std::vector<std::string>& GetCSPBypassingSchemes() {
  return CspBypassing();
}

const std::vector<std::string>& GetCodeCacheSchemes() {
  return CodeCache();
}

void AddServiceWorkerScheme(const std::string& scheme) {
  AddOnce(ServiceWorker(), scheme);
}

const std::vector<std::string>& GetServiceWorkerSchemes() {
  return ServiceWorker();
}

const std::vector<std::pair<std::string, SchemeType>>& GetStandardSchemes() {
  return Standard();
}
const std::vector<std::string>& GetSecureSchemes() {
  return Secure();
}
const std::vector<std::string>& GetCorsEnabledSchemes() {
  return Cors();
}

void ClearSchemesForTesting() {
  Standard().clear();
  Secure().clear();
  Cors().clear();
  ServiceWorker().clear();
  CspBypassing().clear();
  CodeCache().clear();
}

}  // namespace url
