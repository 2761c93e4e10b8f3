#ifndef SRC_COMMON_MOJOM_EXTENSION_IPC_H_
#define SRC_COMMON_MOJOM_EXTENSION_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "src/common/mojom/interface_names.h"

namespace vireo::mojom {

// From a renderer frame to the browser; channel-associated. Arguments and
// results are JSON lists; the browser decides who the caller is from its
// own records of the frame.
//
//   0 Request(string name, string arguments, uint32 request_id,
//             uint32 context_type, string extension_id, bool user_gesture)
//       => (bool success, string results, string error)
class ExtensionFrameHostIpc {
 public:
  static constexpr const char* Name_ = kExtensionFrameHostIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kRequestId =
      mojo::HashMethodId("vireo.mojom.ExtensionFrameHostIpc.Request");

  using RequestCallback = base::OnceCallback<
      void(bool success, const std::string& results, const std::string& error)>;

  virtual ~ExtensionFrameHostIpc() = default;

  virtual void Request(const std::string& name,
                       const std::string& arguments,
                       uint32_t request_id,
                       uint32_t context_type,
                       const std::string& extension_id,
                       bool user_gesture,
                       RequestCallback callback) = 0;
};

class ExtensionFrameHostIpc::Proxy_ : public ExtensionFrameHostIpc {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void Request(const std::string& name,
               const std::string& arguments,
               uint32_t request_id,
               uint32_t context_type,
               const std::string& extension_id,
               bool user_gesture,
               RequestCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class ExtensionFrameHostIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(ExtensionFrameHostIpc* impl) : impl_(impl) {}
  ExtensionFrameHostIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  ExtensionFrameHostIpc* const impl_;  // Outlives the stub's bindings.
};

// From the browser to a renderer process; associated with the process's
// channel, so it keeps the channel's order.
//
//   0 SetExtensions(string extensions)
//   1 ExecuteCode(int32 routing_id, string request) => (string result)
class ExtensionRendererIpc {
 public:
  static constexpr const char* Name_ = kExtensionRendererIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kSetExtensionsId =
      mojo::HashMethodId("vireo.mojom.ExtensionRendererIpc.SetExtensions");
  static constexpr uint32_t kExecuteCodeId =
      mojo::HashMethodId("vireo.mojom.ExtensionRendererIpc.ExecuteCode");

  using ExecuteCodeCallback = base::OnceCallback<void(const std::string&)>;

  virtual ~ExtensionRendererIpc() = default;

  // The whole list of the process's extensions, as JSON.
  virtual void SetExtensions(const std::string& extensions) = 0;
  // Runs an extension's script or changes its style sheets in the frame
  // `routing_id`; request and result are JSON dictionaries.
  virtual void ExecuteCode(int32_t routing_id,
                           const std::string& request,
                           ExecuteCodeCallback callback) = 0;
};

class ExtensionRendererIpc::Proxy_ : public ExtensionRendererIpc {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void SetExtensions(const std::string& extensions) override;
  void ExecuteCode(int32_t routing_id,
                   const std::string& request,
                   ExecuteCodeCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class ExtensionRendererIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(ExtensionRendererIpc* impl) : impl_(impl) {}
  ExtensionRendererIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  ExtensionRendererIpc* const impl_;  // Outlives the stub's bindings.
};

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_EXTENSION_IPC_H_
