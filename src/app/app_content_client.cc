#include "src/app/app_content_client.h"

namespace vireo {

AppContentClient::AppContentClient() = default;
AppContentClient::~AppContentClient() = default;

}  // namespace vireo
