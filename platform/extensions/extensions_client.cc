/*
 * Holds the process-wide pointers to the two installed clients and the list of API providers. Each
 * Get returns what the last matching Set stored, or null before that. Providers are kept in the
 * order they were added, which decides who answers a schema query.
 */
#include "platform/extensions/extensions_client.h"

#include <utility>

namespace extensions {
namespace {

ExtensionsClient* g_client = nullptr;
ExtensionsBrowserClient* g_browser_client = nullptr;

}  // namespace

ExtensionsClient::ExtensionsClient() = default;
ExtensionsClient::~ExtensionsClient() = default;

void ExtensionsClient::AddAPIProvider(
    std::unique_ptr<ExtensionsAPIProvider> provider) {
  api_providers_.push_back(std::move(provider));
}

std::string_view ExtensionsClient::GetAPISchema(std::string_view name) const {
  for (const auto& provider : api_providers_) {
    // The first provider that claims the name settles the answer, even if its schema is empty;
    // later ones are not asked.
    if (provider->IsAPISchemaGenerated(name)) {
      return provider->GetAPISchema(name);
    }
  }
  return std::string_view();
}

// static
ExtensionsClient* ExtensionsClient::Get() {
  return g_client;
}

// static
void ExtensionsClient::Set(ExtensionsClient* client) {
  g_client = client;
}

// static
ExtensionsBrowserClient* ExtensionsBrowserClient::Get() {
  return g_browser_client;
}

// static
void ExtensionsBrowserClient::Set(ExtensionsBrowserClient* client) {
  g_browser_client = client;
}

}  // namespace extensions
