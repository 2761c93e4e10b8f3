/*
 * Binds a receiver to the context's cookie manager and passes each change to the subscriber list.
 * Construction starts listening; a dropped pipe clears the receiver and starts again. Subscribers
 * are held apart from the pipe, so they survive a reconnect.
 */
#include "src/browser/cookie_change_relay.h"

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/storage_partition.h"

namespace vireo {

CookieChangeRelay::CookieChangeRelay(content::BrowserContext* browser_context)
    : browser_context_(browser_context) {
  StartListening();
}

CookieChangeRelay::~CookieChangeRelay() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(!notifying_) << "cookie change relay destroyed while notifying";
  receiver_.reset();
}

void CookieChangeRelay::StartListening() {
  network::mojom::CookieManager* cookie_manager =
      browser_context_->GetDefaultStoragePartition()
          ->GetCookieManagerForBrowserProcess();
  if (!cookie_manager) {
    return;
  }
  cookie_manager->AddGlobalChangeListener(receiver_.BindNewPipeAndPassRemote());
  // Set after binding and again on each reconnect, because resetting the receiver discards its
  // handler.
  receiver_.set_disconnect_handler(base::BindOnce(
      &CookieChangeRelay::OnConnectionError, weak_factory_.GetWeakPtr()));
}

void CookieChangeRelay::OnConnectionError() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The receiver must be unbound before StartListening can bind it to a new pipe.
  receiver_.reset();
  StartListening();
}

void CookieChangeRelay::OnCookieChange(const net::CookieChangeInfo& change) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  notifying_ = true;
  subscribers_.Notify(change);
  notifying_ = false;
}

}  // namespace vireo
