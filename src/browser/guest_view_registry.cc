/*
 * Keeps a table from instance id to a guest and its embedder, and finds the table through the
 * browser context of a contents. Both sides are held by weak pointers, so an entry may outlive its
 * contents and is then passed over when guests are visited.
 */
#include "src/browser/guest_view_registry.h"

#include <vector>

#include "platform/content/public/browser/web_contents.h"
#include "src/browser/app_browser_context.h"

namespace vireo {

// static
GuestViewRegistry* GuestViewRegistry::ForWebContents(
    content::WebContents* contents) {
  content::BrowserContext* context =
      contents ? contents->GetBrowserContext() : nullptr;
  if (!context) {
    return nullptr;
  }
  // Only the application's contexts keep guests.
  for (AppBrowserContext* app_context : AppBrowserContext::ListAll()) {
    // Comparing pointers finds the application context without casting the base type down.
    if (app_context == context) {
      return app_context->GetGuestViewRegistry();
    }
  }
  return nullptr;
}

GuestViewRegistry::GuestViewRegistry() = default;
GuestViewRegistry::~GuestViewRegistry() = default;

void GuestViewRegistry::AddGuest(int32_t instance_id,
                                 content::WebContents* embedder,
                                 content::WebContents* guest) {
  Entry& entry = guests_[instance_id];
  entry.embedder = embedder ? embedder->GetWeakPtr() : nullptr;
  entry.guest = guest ? guest->GetWeakPtr() : nullptr;
}

void GuestViewRegistry::RemoveGuest(int32_t instance_id) {
  guests_.erase(instance_id);
}

bool GuestViewRegistry::ForEachGuest(
    content::WebContents* embedder,
    const base::RepeatingCallback<bool(content::WebContents*)>& visit) {
  // A visit may change the table: walk a copy.
  std::vector<base::WeakPtr<content::WebContents>> guests;
  for (const auto& [id, entry] : guests_) {
    // A destroyed embedder reads as null, so its entries no longer match a live one.
    if (entry.guest && entry.embedder.get() == embedder) {
      guests.push_back(entry.guest);
    }
  }
  for (const base::WeakPtr<content::WebContents>& guest : guests) {
    // Tested again because an earlier visit may have destroyed this guest.
    if (guest && visit.Run(guest.get())) {
      return true;
    }
  }
  return false;
}

}  // namespace vireo
