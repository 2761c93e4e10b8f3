#ifndef SRC_NET_SUGGESTION_AGENT_ENDPOINT_H_
#define SRC_NET_SUGGESTION_AGENT_ENDPOINT_H_

#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/pending.h"
#include "src/common/mojom/suggestion_ipc.h"

namespace blink {
class AssociatedInterfaceProvider;
}  // namespace blink

namespace vireo {

// Binds `remote` to a new end on the channel of `provider`'s frame,
// replacing what it held, and returns the other end for
// `GetSuggestionAgent`. When the frame has no channel, `remote` is left
// unbound and the returned end is invalid. UI thread.
mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc>
BindSuggestionAgentEndpoint(
    blink::AssociatedInterfaceProvider* provider,
    mojo::AssociatedRemote<mojom::SuggestionAgentIpc>* remote);

// Hands `receiver` to the frame's suggestion agent, by the agent's name;
// when the frame registered none, what the remote sends is dropped.
void GetSuggestionAgent(
    blink::AssociatedInterfaceProvider* provider,
    mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc> receiver);

}  // namespace vireo

#endif  // SRC_NET_SUGGESTION_AGENT_ENDPOINT_H_
