#ifndef SRC_UTILITY_APP_UTILITY_CLIENT_H_
#define SRC_UTILITY_APP_UTILITY_CLIENT_H_

#include "platform/content/public/utility/content_utility_client.h"

namespace vireo {

// The runtime's utility client: registers the services every utility child
// of the runtime offers, the script service among them. Owned by the main
// delegate of a utility process; lives on its main thread.
class AppUtilityClient : public content::ContentUtilityClient {
 public:
  AppUtilityClient();
  ~AppUtilityClient() override;

  // content::ContentUtilityClient:
  void ExposeInterfaces(mojo::BinderMap* binders) override;
  void RegisterMainThreadServices(mojo::ServiceFactory* services) override;
  void RegisterIoThreadServices(mojo::ServiceFactory* services) override;

  // Set by `ExposeInterfaces` in a child of the file-icon sandbox, which
  // exposes nothing of the runtime's.
  bool skips_exposed_interfaces() const { return skip_exposed_interfaces_; }

 private:
  bool skip_exposed_interfaces_ = false;
};

}  // namespace vireo

#endif  // SRC_UTILITY_APP_UTILITY_CLIENT_H_
