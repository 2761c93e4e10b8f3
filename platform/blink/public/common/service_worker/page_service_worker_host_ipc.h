#ifndef PLATFORM_BLINK_PUBLIC_COMMON_SERVICE_WORKER_PAGE_SERVICE_WORKER_HOST_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_SERVICE_WORKER_PAGE_SERVICE_WORKER_HOST_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/handle.h"

namespace blink::mojom {

// From a renderer frame to the browser: the frame's page registers and
// looks up service workers of its partition. The browser takes the page's
// origin from its own frame, never from the page.
//
//   0 Register(string script_url, string scope)
//       => (uint32 status, string[] values)
//   1 GetRegistration(string client_url) => (uint32 status, string[] values)
//   2 GetRegistrations() => (uint32 status, string[] values)
//   3 Unregister(string scope) => (uint32 status, string[] values)
//   4 Update(string scope) => (uint32 status, string[] values)
//   5 Watch() => (uint32 status, string[] values)
//   6 PostMessage(uint64 version_id, string data, array<handle> ports)
//
// A status is 0 done, 1 a security refusal, 2 a type error, 3 an invalid
// state; `values` is then the message. On success `values` holds ten per
// registration: its scope, then id, script URL and state of its
// installing, waiting and active versions ("" for an empty place).
// Unregister answers "true" or "false" (whether there was one).
//
// Watch answers with the changes of the registrations of the page's
// origin since its last answer, once there are any, thirteen values each:
// what ("state": the version's state changed; "updatefound": a new
// version installs; "gone": the registration is no more), the version's
// id and new state ("" for the last two), then the registration as
// above. The first call starts the watch. An answer of the other methods
// never overtakes a change that happened before it.
//
// PostMessage sends a value (the engine's structured-clone bytes) and its
// ports to a version of the page's origin; others are dropped.
class PageServiceWorkerHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.PageServiceWorkerHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kRegisterId =
      mojo::HashMethodId("blink.mojom.PageServiceWorkerHost.Register");
  static constexpr uint32_t kGetRegistrationId =
      mojo::HashMethodId("blink.mojom.PageServiceWorkerHost.GetRegistration");
  static constexpr uint32_t kGetRegistrationsId =
      mojo::HashMethodId("blink.mojom.PageServiceWorkerHost.GetRegistrations");
  static constexpr uint32_t kUnregisterId =
      mojo::HashMethodId("blink.mojom.PageServiceWorkerHost.Unregister");
  static constexpr uint32_t kUpdateId =
      mojo::HashMethodId("blink.mojom.PageServiceWorkerHost.Update");
  static constexpr uint32_t kWatchId =
      mojo::HashMethodId("blink.mojom.PageServiceWorkerHost.Watch");
  static constexpr uint32_t kPostMessageId =
      mojo::HashMethodId("blink.mojom.PageServiceWorkerHost.PostMessage");
  static_assert(kRegisterId != kGetRegistrationId &&
                kRegisterId != kGetRegistrationsId &&
                kGetRegistrationId != kGetRegistrationsId &&
                kUnregisterId != kUpdateId && kWatchId != kPostMessageId &&
                kUnregisterId != kWatchId && kUpdateId != kPostMessageId);

  static constexpr uint32_t kStatusOk = 0;
  static constexpr uint32_t kStatusSecurityError = 1;
  static constexpr uint32_t kStatusTypeError = 2;
  static constexpr uint32_t kStatusInvalidStateError = 3;

  using Callback =
      base::OnceCallback<void(uint32_t status,
                              const std::vector<std::string>& values)>;

  virtual ~PageServiceWorkerHost() = default;

  virtual void Register(const std::string& script_url,
                        const std::string& scope,
                        Callback callback) = 0;
  virtual void GetRegistration(const std::string& client_url,
                               Callback callback) = 0;
  virtual void GetRegistrations(Callback callback) = 0;
  virtual void Unregister(const std::string& scope, Callback callback) = 0;
  virtual void Update(const std::string& scope, Callback callback) = 0;
  virtual void Watch(Callback callback) = 0;
  virtual void PostMessage(
      int64_t version_id,
      const std::string& data,
      std::vector<mojo::ScopedMessagePipeHandle> ports) = 0;
};

class PageServiceWorkerHost::Proxy_ : public PageServiceWorkerHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void Register(const std::string& script_url,
                const std::string& scope,
                Callback callback) override;
  void GetRegistration(const std::string& client_url,
                       Callback callback) override;
  void GetRegistrations(Callback callback) override;
  void Unregister(const std::string& scope, Callback callback) override;
  void Update(const std::string& scope, Callback callback) override;
  void Watch(Callback callback) override;
  void PostMessage(int64_t version_id,
                   const std::string& data,
                   std::vector<mojo::ScopedMessagePipeHandle> ports) override;

 private:
  void SendUrl(uint32_t name, const std::string& url, Callback callback);
  void Send(mojo::Message message, Callback callback);

  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class PageServiceWorkerHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(PageServiceWorkerHost* impl) : impl_(impl) {}
  PageServiceWorkerHost* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  PageServiceWorkerHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_SERVICE_WORKER_PAGE_SERVICE_WORKER_HOST_IPC_H_
