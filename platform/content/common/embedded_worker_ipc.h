#ifndef PLATFORM_CONTENT_COMMON_EMBEDDED_WORKER_IPC_H_
#define PLATFORM_CONTENT_COMMON_EMBEDDED_WORKER_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/handle.h"

namespace content::mojom {

// What one side of a renderer's service workers tells the other.
enum class EmbeddedWorkerNotice : uint32_t {
  // Browser to renderer.
  // `pipe`: the browser's end that hears the renderer's notices.
  kAttach = 0,
  // `first` the scope, `second` the script URL, `third` the script,
  // `pipe` the worker's end of its channel of the browser's associated
  // interfaces.
  kStart = 1,
  kStop = 2,
  // `first` the interface the worker serves, `pipe` the browser's end.
  kBindInterface = 3,
  // Renderer to browser.
  kStarted = 4,
  // `first` why.
  kStartFailed = 5,
  kStopped = 6,
  // `first` the text, `second` the script, `level` and `line`.
  kConsoleMessage = 7,
  // `first` the browser's interface the worker asks for with a pipe of its
  // own, `pipe` its end.
  kGetInterface = 8,
  // Browser to renderer: an event for the worker's global scope. `first`
  // its type ("install", "activate" or "message"), `line` its id; for a
  // message `third` the value's structured-clone bytes, `ports` its
  // ports, `second` its sender's client id, URL and frame type,
  // a line each.
  kDispatchEvent = 9,
  // Renderer to browser: the event `line` finished; `level` 1 when every
  // promise given to its `waitUntil` fulfilled, else 0.
  kEventFinished = 10,
  // Both ways: a BroadcastChannel message, `first` the channel's name,
  // `third` the structured clone. From the renderer, one the worker posted;
  // from the browser, one for the worker's channels, of its own origin.
  kBroadcast = 11,
  // Browser to renderer: starts a shared worker, `first` its script URL,
  // `second` its user agent, its languages (comma-separated), then its
  // name, a line each but the name; `third` the script, `level` 1 for a
  // module.
  kStartShared = 12,
  // Browser to renderer: a document connects to the shared worker,
  // `ports` its port.
  kConnect = 13,
  // Renderer to browser: the shared worker asks for script `first` (an
  // import), `line` the request's id.
  kGetScript = 14,
  // Browser to renderer: request `line`'s script in `third`, `level` 1
  // when it loaded.
  kScript = 15,
  // Renderer to browser: the shared worker's fetch `line` of URL `first`;
  // `second` its method, mode and credentials mode, then each header's
  // name and value, a line each; `third` the body, when `level` is 1.
  kFetch = 16,
  // Browser to renderer: fetch `line`'s answer: `first` an error (empty
  // when it loaded), `level` the status, `second` the status text, the
  // final URL, then each header's name and value, a line each; `third`
  // the body.
  kFetchAnswer = 17,
  // Browser to renderer, before a fetch's answer: fetch `line` ended with
  // a response whose resource timing facts are `first` (see
  // blink::ResourceTimingFactsToText), as the worker's origin may see them.
  kFetchTiming = 18,
};
inline constexpr uint32_t kEmbeddedWorkerNoticeCount = 19;

struct EmbeddedWorkerMessage {
  EmbeddedWorkerNotice notice = EmbeddedWorkerNotice::kAttach;
  int64_t version_id = 0;
  std::string first;
  std::string second;
  std::string third;
  uint32_t level = 0;
  uint32_t line = 0;
  mojo::ScopedMessagePipeHandle pipe;
  std::vector<mojo::ScopedMessagePipeHandle> ports;
};

// The service workers of a renderer process, both ways over pipes of
// their own: the browser asks the renderer's channel for this interface,
// then attaches the end that hears the renderer.
//
//   0 Deliver(EmbeddedWorkerNotice notice, uint64 version_id,
//             string first, string second, string third, uint32 level,
//             uint32 line, handle? pipe, array<handle> ports)
class EmbeddedWorkerChannel {
 public:
  static constexpr const char* Name_ = "content.mojom.EmbeddedWorkerChannel";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kDeliverId =
      mojo::HashMethodId("content.mojom.EmbeddedWorkerChannel.Deliver");

  virtual ~EmbeddedWorkerChannel() = default;
  virtual void Deliver(EmbeddedWorkerMessage message) = 0;
};

class EmbeddedWorkerChannel::Proxy_ : public EmbeddedWorkerChannel {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void Deliver(EmbeddedWorkerMessage message) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class EmbeddedWorkerChannel::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(EmbeddedWorkerChannel* impl) : impl_(impl) {}
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  EmbeddedWorkerChannel* const impl_;  // Outlives the stub's bindings.
};

}  // namespace content::mojom

#endif  // PLATFORM_CONTENT_COMMON_EMBEDDED_WORKER_IPC_H_
