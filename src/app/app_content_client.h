#ifndef SRC_APP_APP_CONTENT_CLIENT_H_
#define SRC_APP_APP_CONTENT_CLIENT_H_

#include "platform/content/public/common/content_client.h"

namespace vireo {

// The runtime's content client, one in every process that runs the engine.
// Owned by the main delegate. Lives on the main thread.
// TODO: the runtime's scheme lists and built-in plug-ins.
class AppContentClient : public content::ContentClient {
 public:
  AppContentClient();
  ~AppContentClient() override;
};

}  // namespace vireo

#endif  // SRC_APP_APP_CONTENT_CLIENT_H_
