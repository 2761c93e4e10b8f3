#ifndef SRC_BROWSER_COOKIE_CHANGE_RELAY_H_
#define SRC_BROWSER_COOKIE_CHANGE_RELAY_H_

#include "platform/base/callback_list.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/net/cookies/cookie_change_info.h"
#include "platform/network/public/mojom/cookie_manager.h"

namespace content {
class BrowserContext;
}

namespace vireo {

// The subscribers to one browser context's cookie changes.
using CookieChangeList =
    base::RepeatingCallbackList<void(const net::CookieChangeInfo&)>;

// Listens to every cookie change of a browser context's default storage
// partition and hands each to the subscribers of its list; reconnects when
// the network service drops the listener pipe. Owned by the context; lives
// on the UI thread.
class CookieChangeRelay : public network::mojom::CookieChangeListener {
 public:
  // `browser_context` owns the relay.
  explicit CookieChangeRelay(content::BrowserContext* browser_context);
  CookieChangeRelay(const CookieChangeRelay&) = delete;
  CookieChangeRelay& operator=(const CookieChangeRelay&) = delete;
  // Must not run inside a notification.
  ~CookieChangeRelay() override;

  CookieChangeList* cookie_change_list() { return &subscribers_; }

  // network::mojom::CookieChangeListener:
  void OnCookieChange(const net::CookieChangeInfo& change) override;

 private:
  void StartListening();
  void OnConnectionError();

  THREAD_CHECKER(thread_checker_);
  const raw_ptr<content::BrowserContext> browser_context_;
  CookieChangeList subscribers_;
  bool notifying_ = false;
  mojo::Receiver<network::mojom::CookieChangeListener> receiver_{this};
  base::WeakPtrFactory<CookieChangeRelay> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BROWSER_COOKIE_CHANGE_RELAY_H_
