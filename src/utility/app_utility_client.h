#ifndef SRC_UTILITY_APP_UTILITY_CLIENT_H_
#define SRC_UTILITY_APP_UTILITY_CLIENT_H_

#include "platform/content/public/utility/content_utility_client.h"

namespace vireo {

// The runtime's utility client. Owned by the main delegate of a utility
// process; lives on its main thread.
// TODO: the Node.js utility service.
class AppUtilityClient : public content::ContentUtilityClient {
 public:
  AppUtilityClient();
  ~AppUtilityClient() override;
};

}  // namespace vireo

#endif  // SRC_UTILITY_APP_UTILITY_CLIENT_H_
