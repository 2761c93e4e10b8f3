#ifndef SRC_SESSION_RESOLVE_HOST_OPTIONS_H_
#define SRC_SESSION_RESOLVE_HOST_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gin/arguments.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/public/mojom/host_resolver.h"
#include "src/bridge/pending_promise.h"

namespace vireo {

// Reads the next argument as host-resolution options: absent or undefined
// gives none; an object gives the parameters its recognised names set;
// anything else fails (the caller throws for the argument).
bool ReadResolveHostOptionsParameter(
    gin::Arguments* args,
    std::optional<network::mojom::ResolveHostParameters>* out);

// Settles a host resolution's promise: a negative error rejects with an
// Error named by the error ("net::ERR_NAME_NOT_RESOLVED"); otherwise it
// resolves with {endpoints: [{address, family}]}.
void CompleteResolveHostPromise(
    PendingPromise promise,
    int64_t error,
    const std::optional<std::vector<net::IPEndPoint>>& endpoints);

}  // namespace vireo

#endif  // SRC_SESSION_RESOLVE_HOST_OPTIONS_H_
