#ifndef SRC_NET_PROTOCOL_LOADER_FACTORIES_H_
#define SRC_NET_PROTOCOL_LOADER_FACTORIES_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <memory>

#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/url_loader.h"
#include "src/browser/scheme_handler_registry.h"

namespace vireo {

class AppBrowserContext;

// A factory that serves every "file" URL, reading through packed
// application archives where the path leads into one. Owns itself.
mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateFileUrlLoaderFactory();

// A factory that calls `handler` for each request and turns its answer
// into a response as `kind` says. Owns itself; keeps its own copy of the
// handler.
mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateProtocolHandlerLoaderFactory(uint32_t kind,
                                   const SchemeHandlerCallback& handler);

// One load waiting for its handler's answer; whoever drops it unanswered
// closes the load's pipes.
struct PendingProtocolLoad {
  PendingProtocolLoad();
  PendingProtocolLoad(PendingProtocolLoad&&);
  PendingProtocolLoad& operator=(PendingProtocolLoad&&);
  ~PendingProtocolLoad();

  mojo::PendingReceiver<network::mojom::URLLoader> loader;
  int32_t request_id = 0;
  uint32_t options = 0;
  network::ResourceRequest request;
  mojo::PendingRemote<network::mojom::URLLoaderClient> client;
  int32_t traffic_annotation = 0;
  // The factory a redirect restarts the load on.
  mojo::PendingRemote<network::mojom::URLLoaderFactory> factory;
  uint32_t kind = 0;
};

// Ends `load` through exactly one response road, from the arguments of the
// script's answer call (docs/design/protocol-responses.md).
void StartProtocolResponse(std::unique_ptr<PendingProtocolLoad> load,
                           gin::Arguments* args);

// The answer callback of `load`: runs `StartProtocolResponse` once.
ProtocolAnswerCallback MakeProtocolAnswerCallback(
    std::unique_ptr<PendingProtocolLoad> load);

// The browser context behind a session object; the session module hands
// it in at start-up. Null for any other value.
using SessionContextReader = AppBrowserContext* (*)(v8::Isolate* isolate,
                                                    v8::Local<v8::Value> value);
void SetSessionContextReader(SessionContextReader reader);
AppBrowserContext* ReadSessionContext(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value);

}  // namespace vireo

#endif  // SRC_NET_PROTOCOL_LOADER_FACTORIES_H_
