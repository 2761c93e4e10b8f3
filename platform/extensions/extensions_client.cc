#include "platform/extensions/extensions_client.h"

namespace extensions {
namespace {

ExtensionsClient* g_client = nullptr;
ExtensionsBrowserClient* g_browser_client = nullptr;

}  // namespace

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
