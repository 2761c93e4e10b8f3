#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_COOKIE_MANAGER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_COOKIE_MANAGER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/net/cookies/cookie_change_info.h"
#include "platform/network/net/cookies/cookie_inclusion_status.h"
#include "platform/network/net/cookies/cookie_options.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/network/url/gurl.h"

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

// What a store or read of one cookie came to.
struct CookieAccessResult {
  net::CookieInclusionStatus status;
};

struct CookieWithAccessResult {
  net::CanonicalCookie cookie;
  CookieAccessResult access_result;
};

// Which cookies a deletion takes; unset members match everything.
struct CookieDeletionFilter {
  CookieDeletionFilter();
  CookieDeletionFilter(const CookieDeletionFilter&);
  ~CookieDeletionFilter();

  std::optional<GURL> url;
  std::optional<std::string> cookie_name;
  // Cookies a request to this host would carry by their domain.
  std::optional<std::string> host;
  std::optional<std::vector<std::string>> including_domains;
  std::optional<std::vector<std::string>> excluding_domains;
  bool session_control_session_only = false;
};

// Which partitions a read covers: all, or those of the keys given.
struct CookiePartitionKeyCollection {
  static CookiePartitionKeyCollection ContainsAll() {
    CookiePartitionKeyCollection all;
    all.contains_all = true;
    return all;
  }
  bool contains_all = false;
  std::optional<std::string> key;
};

// The cookie store of one network context, as the browser process reaches
// it. Every answer comes in a later task. Lives on the UI thread.
class CookieManager {
 public:
  using GetCookieListCallback =
      base::OnceCallback<void(const std::vector<CookieWithAccessResult>&,
                              const std::vector<CookieWithAccessResult>&)>;
  using GetAllCookiesCallback =
      base::OnceCallback<void(const std::vector<net::CanonicalCookie>&)>;
  using SetCanonicalCookieCallback =
      base::OnceCallback<void(const CookieAccessResult&)>;
  using DeleteCookiesCallback = base::OnceCallback<void(uint32_t)>;

  CookieManager();
  CookieManager(const CookieManager&) = delete;
  CookieManager& operator=(const CookieManager&) = delete;
  ~CookieManager();

  // The store its context's loads share; its changes reach the listeners.
  void SetStore(scoped_refptr<net::CookieStore> store);
  net::CookieStore* store() const { return store_.get(); }

  // `listener` hears every later change, until its pipe closes.
  void AddGlobalChangeListener(
      mojo::PendingRemote<CookieChangeListener> listener);

  void GetAllCookies(GetAllCookiesCallback callback);
  void GetCookieList(const GURL& url,
                     const net::CookieOptions& options,
                     const CookiePartitionKeyCollection& partitions,
                     GetCookieListCallback callback);
  void SetCanonicalCookie(const net::CanonicalCookie& cookie,
                          const GURL& source_url,
                          const net::CookieOptions& options,
                          SetCanonicalCookieCallback callback);
  void DeleteCookies(const CookieDeletionFilter& filter,
                     DeleteCookiesCallback callback);
  // Answers once every change before it is on disk.
  void FlushCookieStore(base::OnceClosure callback);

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
  void OnStoreChanges(const std::vector<net::CookieChangeInfo>& changes);

  THREAD_CHECKER(thread_checker_);
  std::vector<std::unique_ptr<mojo::Remote<CookieChangeListener>>> listeners_;
  scoped_refptr<net::CookieStore> store_;
  base::WeakPtrFactory<CookieManager> weak_factory_{this};
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_COOKIE_MANAGER_H_
