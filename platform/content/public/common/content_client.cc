#include "platform/content/public/common/content_client.h"

namespace content {
namespace {
ContentClient* g_client = nullptr;
}  // namespace

ContentClient::ContentClient() = default;
ContentClient::~ContentClient() = default;

void SetContentClient(ContentClient* client) {
  g_client = client;
}

ContentClient* GetContentClient() {
  return g_client;
}

}  // namespace content
