#ifndef SRC_BROWSER_BADGE_SERVICE_H_
#define SRC_BROWSER_BADGE_SERVICE_H_

#include <memory>
#include <variant>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/badging/badge_service_ipc.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/network/url/gurl.h"

namespace content {
class RenderFrameHost;
class RenderProcessHost;
}  // namespace content

namespace vireo {

// The application badge as pages and workers of one browser context set
// it: every receiver of the context lands here and acts on the one
// taskbar badge of the application. A keyed service of its context; UI
// thread only.
class BadgeService : public content::KeyedService,
                     public blink::mojom::BadgeService {
 public:
  // Who a receiver belongs to.
  struct FrameContext {
    int process_id = 0;
    int routing_id = 0;
  };
  struct ProcessContext {
    int process_id = 0;
    GURL value;
  };
  using BindingContext = std::variant<FrameContext, ProcessContext>;

  BadgeService();
  BadgeService(const BadgeService&) = delete;
  BadgeService& operator=(const BadgeService&) = delete;
  ~BadgeService() override;

  // Binds a frame's receiver to its contents' context's service; the
  // receiver is dropped when that context has none.
  static void BindFrameReceiver(
      content::RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::BadgeService> receiver);
  // The same for a receiver of a process that is no frame's (a worker).
  static void CreateBrowserClientHelper(
      content::RenderProcessHost* process,
      const GURL& value,
      mojo::PendingReceiver<blink::mojom::BadgeService> receiver);

  size_t receiver_count() const { return receivers_.size(); }

  // blink::mojom::BadgeService:
  void SetBadge(const Value& value) override;
  void ClearBadge() override;

 private:
  // Only a top-level document's requests act: a frame inside another
  // page does not badge the application.
  bool CurrentSenderMayBadge() const;

  mojo::ReceiverSet<blink::mojom::BadgeService, std::unique_ptr<BindingContext>>
      receivers_;
};

class BadgeServiceFactory {
 public:
  // The context's service, made on first use; null once the context's
  // services are gone.
  static BadgeService* GetForContext(content::BrowserContext* context);
};

// The browser client's weak-pointer object: made on the client's first
// request and kept for the client's life, so that binders the engine keeps
// past the client see it gone and drop their receivers.
class BadgeWeakHelper {
 public:
  BadgeWeakHelper();
  BadgeWeakHelper(const BadgeWeakHelper&) = delete;
  BadgeWeakHelper& operator=(const BadgeWeakHelper&) = delete;
  virtual ~BadgeWeakHelper();

  base::WeakPtr<BadgeWeakHelper> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  base::WeakPtrFactory<BadgeWeakHelper> weak_factory_{this};
};

std::unique_ptr<BadgeWeakHelper> CreateWeakHelper();

}  // namespace vireo

#endif  // SRC_BROWSER_BADGE_SERVICE_H_
