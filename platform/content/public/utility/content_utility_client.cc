#include "platform/content/public/utility/content_utility_client.h"

namespace content {

ContentUtilityClient::ContentUtilityClient() = default;
ContentUtilityClient::~ContentUtilityClient() = default;
void ContentUtilityClient::UtilityThreadStarted() {}

}  // namespace content
