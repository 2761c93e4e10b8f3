#include "src/browser/app_browser_client.h"

namespace vireo {

AppBrowserClient::AppBrowserClient() = default;
AppBrowserClient::~AppBrowserClient() = default;

}  // namespace vireo
