#include "src/utility/app_utility_client.h"

namespace vireo {

AppUtilityClient::AppUtilityClient() = default;
AppUtilityClient::~AppUtilityClient() = default;

}  // namespace vireo
