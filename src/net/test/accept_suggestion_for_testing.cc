/*
 * Sends one chosen suggestion to a frame's agent over a short-lived remote. A bad index stops it
 * before an endpoint is made, an unbound remote before the send.
 */
#include "src/net/test/accept_suggestion_for_testing.h"

#include "src/net/suggestion_agent_endpoint.h"

namespace vireo {

void AcceptSuggestionForTesting(blink::AssociatedInterfaceProvider* provider,
                                const std::vector<std::u16string>& values,
                                size_t index) {
  if (index >= values.size()) {
    return;
  }
  mojo::AssociatedRemote<mojom::SuggestionAgentIpc> agent;
  GetSuggestionAgent(provider, BindSuggestionAgentEndpoint(provider, &agent));
  if (agent.is_bound()) {
    agent->ChooseSuggestion(values[index]);
  }
}

}  // namespace vireo
