/*
 * Connects a suggestion-agent remote to a frame's associated interfaces in two steps. The first
 * makes an endpoint pair, binds one end to the caller's remote and returns the other; the second
 * passes that returned end to the provider under the agent's interface name.
 */
#include "src/net/suggestion_agent_endpoint.h"

#include <cstdint>
#include <utility>

#include "platform/blink/public/common/associated_interfaces/associated_interface_provider.h"

namespace vireo {

mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc>
BindSuggestionAgentEndpoint(
    blink::AssociatedInterfaceProvider* provider,
    mojo::AssociatedRemote<mojom::SuggestionAgentIpc>* remote) {
  mojo::PendingAssociatedEndpoint local;
  mojo::PendingAssociatedEndpoint receiver = provider->NewEndpointPair(&local);
  if (!local.is_valid()) {
    remote->reset();
    return {};
  }
  uint32_t id = 0;
  scoped_refptr<mojo::Router> router = local.Take(&id);
  remote->Bind(mojo::PendingAssociatedRemote<mojom::SuggestionAgentIpc>(
      std::move(router), id));
  return mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc>(
      std::move(receiver));
}

void GetSuggestionAgent(
    blink::AssociatedInterfaceProvider* provider,
    mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc> receiver) {
  // The invalid end of a failed bind stops here, so callers can pass the result straight on.
  if (receiver.is_valid()) {
    provider->GetInterface(mojom::SuggestionAgentIpc::Name_,
                           std::move(receiver));
  }
}

}  // namespace vireo
