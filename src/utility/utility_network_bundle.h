#ifndef SRC_UTILITY_UTILITY_NETWORK_BUNDLE_H_
#define SRC_UTILITY_UTILITY_NETWORK_BUNDLE_H_

#include "platform/mojo/core/handle.h"

namespace vireo {

// How a utility child's script reaches the network: the loader factory and
// host resolver the browser made for it, from the start request. Made on
// first use and never destroyed. Set and read on the main thread.
//
// The child's URL requests do not use them yet: the bundle keeps the
// endpoints' pipes until those requests exist.
class UtilityNetworkBundle {
 public:
  static UtilityNetworkBundle* Get();

  UtilityNetworkBundle(const UtilityNetworkBundle&) = delete;
  UtilityNetworkBundle& operator=(const UtilityNetworkBundle&) = delete;

  // Replaces the endpoints and the flag kept before.
  void Set(mojo::ScopedMessagePipeHandle url_loader_factory,
           mojo::ScopedMessagePipeHandle host_resolver,
           bool answer_authentication_in_main);

  // False until a start request brought a factory.
  bool HasSharedUrlLoaderFactory() const {
    return url_loader_factory_.is_valid();
  }
  bool HasHostResolver() const { return host_resolver_.is_valid(); }
  // Whether the browser answers the child's authentication challenges.
  bool GetUseOwnObserver() const { return answer_authentication_in_main_; }

 private:
  UtilityNetworkBundle() = default;
  ~UtilityNetworkBundle() = default;

  mojo::ScopedMessagePipeHandle url_loader_factory_;
  mojo::ScopedMessagePipeHandle host_resolver_;
  bool answer_authentication_in_main_ = false;
};

}  // namespace vireo

#endif  // SRC_UTILITY_UTILITY_NETWORK_BUNDLE_H_
