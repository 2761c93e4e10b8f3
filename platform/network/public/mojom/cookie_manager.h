#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_COOKIE_MANAGER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_COOKIE_MANAGER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/threading/thread_checker.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/net/cookies/cookie_change_info.h"

namespace network::mojom {

// Hears every change of a cookie store.
//
//   0x2F35BE8F OnCookieChange(CookieChangeInfo change)
class CookieChangeListener {
 public:
  static constexpr const char* Name_ = "network.mojom.CookieChangeListener";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnCookieChangeId = 0x2F35BE8F;

  virtual ~CookieChangeListener() = default;
  virtual void OnCookieChange(const net::CookieChangeInfo& change) = 0;
};

class CookieChangeListener::Proxy_ : public CookieChangeListener {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnCookieChange(const net::CookieChangeInfo& change) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class CookieChangeListener::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(CookieChangeListener* impl) : impl_(impl) {}
  CookieChangeListener* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  CookieChangeListener* const impl_;  // Outlives the stub's bindings.
};

// The cookie store of one network context, as the browser process reaches
// it. Lives on the UI thread.
class CookieManager {
 public:
  CookieManager();
  CookieManager(const CookieManager&) = delete;
  CookieManager& operator=(const CookieManager&) = delete;
  ~CookieManager();

  // `listener` hears every later change, until its pipe closes.
  void AddGlobalChangeListener(
      mojo::PendingRemote<CookieChangeListener> listener);

#if defined(VIREO_TESTING)
  // Sends `change` to every global listener.
  void DispatchCookieChangeForTesting(const net::CookieChangeInfo& change);
  // Sends a change record whose cause is `raw_cause`, valid or not.
  void DispatchRawCookieChangeForTesting(const net::CanonicalCookie& cookie,
                                         uint32_t raw_cause);
  // Closes every global listener's pipe, as a network service that went
  // away would.
  void DisconnectListenersForTesting();
  size_t GlobalListenerCountForTesting() const;
#endif

 private:
  void SendChange(const net::CanonicalCookie& cookie, uint32_t raw_cause);

  THREAD_CHECKER(thread_checker_);
  std::vector<std::unique_ptr<mojo::Remote<CookieChangeListener>>> listeners_;
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_COOKIE_MANAGER_H_
