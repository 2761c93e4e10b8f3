#ifndef SRC_BROWSER_GUEST_VIEW_REGISTRY_H_
#define SRC_BROWSER_GUEST_VIEW_REGISTRY_H_

#include <cstdint>
#include <map>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"

namespace content {
class WebContents;
}

namespace vireo {

// Which guest contents (a page embedded in another page) belongs to which
// embedder, by the guest's instance id; one per browser context. Holds
// neither contents. UI thread.
class GuestViewRegistry {
 public:
  // The registry of the contents' browser context; null without one.
  static GuestViewRegistry* ForWebContents(content::WebContents* contents);

  GuestViewRegistry();
  GuestViewRegistry(const GuestViewRegistry&) = delete;
  GuestViewRegistry& operator=(const GuestViewRegistry&) = delete;
  ~GuestViewRegistry();

  // An entry of the same id takes the new pair.
  void AddGuest(int32_t instance_id,
                content::WebContents* embedder,
                content::WebContents* guest);
  // An unknown id changes nothing.
  void RemoveGuest(int32_t instance_id);
  // Visits the live guests of `embedder` by instance id until `visit`
  // answers true; whether one did.
  bool ForEachGuest(
      content::WebContents* embedder,
      const base::RepeatingCallback<bool(content::WebContents*)>& visit);

 private:
  struct Entry {
    base::WeakPtr<content::WebContents> guest;
    base::WeakPtr<content::WebContents> embedder;
  };
  std::map<int32_t, Entry> guests_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_GUEST_VIEW_REGISTRY_H_
