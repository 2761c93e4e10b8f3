#ifndef SRC_COMMON_MOJOM_RENDERER_SYNC_REQUEST_IPC_H_
#define SRC_COMMON_MOJOM_RENDERER_SYNC_REQUEST_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "src/common/mojom/interface_names.h"

namespace vireo::mojom {

// The engine's description of a plugin.
struct WebPluginInfo {
  std::string name;
  std::string path;
  std::string version;
  std::string description;
  std::vector<std::string> mime_types;
  // For each MIME type, in the same order: its file extensions joined by
  // commas, and its description.
  std::vector<std::string> mime_type_extensions;
  std::vector<std::string> mime_type_descriptions;
  uint32_t type = 0;
  uint32_t background_color = 0;
};

// The answer of a plugin lookup; a default one means no plugin.
struct PluginLookupReply {
  WebPluginInfo plugin;
  std::string actual_mime_type;
};

struct RequestOrigin {
  std::string scheme;
  std::string host;
  uint16_t port = 0;
};

// A renderer frame's blocking question which plugin handles some content;
// channel-associated.
//
//   0 [Sync] Request(Url url, Origin origin, string mime_type)
//       => (PluginLookupReply answer)
class RendererSyncRequestIpc {
 public:
  static constexpr const char* Name_ = kRendererSyncRequestIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kRequestId =
      mojo::HashMethodId("vireo.mojom.RendererSyncRequestIpc.Request");

  using RequestCallback =
      base::OnceCallback<void(std::unique_ptr<PluginLookupReply>)>;

  virtual ~RendererSyncRequestIpc() = default;
  virtual void Request(const std::string& url,
                       const RequestOrigin& origin,
                       const std::string& mime_type,
                       RequestCallback callback) = 0;
  // The blocking form, a proxy's only: `*reply` (the caller's, already
  // made) is replaced on true and kept on false.
  virtual bool Request(const std::string& url,
                       const RequestOrigin& origin,
                       const std::string& mime_type,
                       std::unique_ptr<PluginLookupReply>* reply);
};

class RendererSyncRequestIpc::Proxy_ : public RendererSyncRequestIpc {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void Request(const std::string& url,
               const RequestOrigin& origin,
               const std::string& mime_type,
               RequestCallback callback) override;
  bool Request(const std::string& url,
               const RequestOrigin& origin,
               const std::string& mime_type,
               std::unique_ptr<PluginLookupReply>* reply) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class RendererSyncRequestIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(RendererSyncRequestIpc* impl) : impl_(impl) {}
  RendererSyncRequestIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  RendererSyncRequestIpc* const impl_;  // Outlives the stub's bindings.
};

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_RENDERER_SYNC_REQUEST_IPC_H_
