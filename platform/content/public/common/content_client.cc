/*
 * Default answers for embedder hooks: the adders append nothing and the lookups come back empty,
 * so a subclass overrides just what it has.
 */
#include "platform/content/public/common/content_client.h"

namespace content {
namespace {
ContentClient* g_client = nullptr;
}  // namespace

ContentPluginInfo::ContentPluginInfo() = default;
ContentPluginInfo::ContentPluginInfo(const ContentPluginInfo& other) = default;
ContentPluginInfo& ContentPluginInfo::operator=(
    const ContentPluginInfo& other) = default;
ContentPluginInfo::~ContentPluginInfo() = default;

ContentClient::Schemes::Schemes() = default;
ContentClient::Schemes::~Schemes() = default;

ContentClient::ContentClient() = default;
ContentClient::~ContentClient() = default;

void ContentClient::AddAdditionalSchemes(Schemes* /*schemes*/) {}

void ContentClient::AddPlugins(std::vector<ContentPluginInfo>* /*plugins*/) {}

std::u16string ContentClient::GetLocalizedString(int /*message_id*/) {
  return std::u16string();
}

std::string_view ContentClient::GetDataResource(
    int /*resource_id*/,
    ui::ResourceScaleFactor /*scale*/) {
  return std::string_view();
}

// None lets a caller tell a missing resource from one that has zero bytes.
std::optional<std::string> ContentClient::GetDataResourceBytes(
    int /*resource_id*/) {
  return std::nullopt;
}

std::string ContentClient::GetDataResourceString(int /*resource_id*/) {
  return std::string();
}

// Stores the bare pointer without taking ownership, so the client must outlive its use through
// `GetContentClient`. A later call replaces it, and null clears it.
void SetContentClient(ContentClient* client) {
  g_client = client;
}

ContentClient* GetContentClient() {
  return g_client;
}

}  // namespace content
