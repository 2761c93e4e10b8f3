#ifndef PLATFORM_BLINK_PUBLIC_COMMON_ASSOCIATED_INTERFACES_ASSOCIATED_INTERFACE_PROVIDER_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_ASSOCIATED_INTERFACES_ASSOCIATED_INTERFACE_PROVIDER_H_

#include <string>

#include "platform/mojo/bindings/pending.h"

namespace blink {

// The associated interfaces a frame's peer serves, reached by name over
// the frame's channel, so that their messages keep one order with the
// frame's other associated messages. Lives on its frame's thread.
class AssociatedInterfaceProvider {
 public:
  virtual ~AssociatedInterfaceProvider() = default;

  // A new pair of ends on the frame's channel: `remote_end` gets the
  // calling end and the returned one is for `GetInterface`. Both stay
  // invalid when the frame has no channel (its renderer does not run).
  virtual mojo::PendingAssociatedEndpoint NewEndpointPair(
      mojo::PendingAssociatedEndpoint* remote_end) = 0;
  // Hands `receiver` (from `NewEndpointPair`) to the peer frame's binder
  // of `name`. When the frame has none, the peer drops it, and what was
  // sent on the remote end is dropped with it.
  virtual void GetInterface(const std::string& name,
                            mojo::PendingAssociatedEndpoint receiver) = 0;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_ASSOCIATED_INTERFACES_ASSOCIATED_INTERFACE_PROVIDER_H_
