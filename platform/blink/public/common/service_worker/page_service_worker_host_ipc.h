#ifndef PLATFORM_BLINK_PUBLIC_COMMON_SERVICE_WORKER_PAGE_SERVICE_WORKER_HOST_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_SERVICE_WORKER_PAGE_SERVICE_WORKER_HOST_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a renderer frame to the browser: the frame's page registers and
// looks up service workers of its partition. The browser takes the page's
// origin from its own frame, never from the page.
//
//   0 Register(string script_url, string scope)
//       => (uint32 status, string[] values)
//   1 GetRegistration(string client_url) => (uint32 status, string[] values)
//   2 GetRegistrations() => (uint32 status, string[] values)
//
// A status is 0 done, 1 a security refusal, 2 a type error; `values` is
// then the message. On success `values` holds three per registration:
// scope, active script URL ("" without an active version) and the active
// version's state.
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
  static_assert(kRegisterId != kGetRegistrationId &&
                kRegisterId != kGetRegistrationsId &&
                kGetRegistrationId != kGetRegistrationsId);

  static constexpr uint32_t kStatusOk = 0;
  static constexpr uint32_t kStatusSecurityError = 1;
  static constexpr uint32_t kStatusTypeError = 2;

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

 private:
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
