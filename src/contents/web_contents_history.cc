// The navigation history of a web contents as scripts see it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/bridge/js_error_raiser.h"
#include "src/contents/web_contents_conversions.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {

namespace surface = web_contents_surface_names;

// Null once the contents is gone. The history methods below go through here and test the result,
// so script may still call them on an object whose contents has been destroyed.
content::NavigationController* WebContentsWrapper::controller() const {
  return web_contents_ ? web_contents_->GetController() : nullptr;
}

void WebContentsWrapper::Reload() {
  if (content::NavigationController* history = controller()) {
    history->Reload(content::NavigationController::ReloadType::NORMAL, true);
  }
}

// Differs from Reload only in the reload type, which makes the load go past the cache.
void WebContentsWrapper::ReloadIgnoringCache() {
  if (content::NavigationController* history = controller()) {
    history->Reload(content::NavigationController::ReloadType::BYPASSING_CACHE,
                    true);
  }
}

bool WebContentsWrapper::CanGoBack() {
  content::NavigationController* history = controller();
  return history && history->CanGoBack();
}

// Does nothing when there is no earlier entry. CanGoBack is false without a controller, so the
// second controller() call needs no null test of its own; GoForward, GoToOffset and GoToIndex rely
// on the same pattern.
void WebContentsWrapper::GoBack() {
  if (CanGoBack()) {
    controller()->GoBack();
  }
}

bool WebContentsWrapper::CanGoForward() {
  content::NavigationController* history = controller();
  return history && history->CanGoForward();
}

void WebContentsWrapper::GoForward() {
  if (CanGoForward()) {
    controller()->GoForward();
  }
}

bool WebContentsWrapper::CanGoToOffset(int32_t offset) {
  content::NavigationController* history = controller();
  return history && history->CanGoToOffset(offset);
}

void WebContentsWrapper::GoToOffset(int32_t offset) {
  if (CanGoToOffset(offset)) {
    controller()->GoToOffset(offset);
  }
}

bool WebContentsWrapper::CanGoToIndex(int32_t index) {
  content::NavigationController* history = controller();
  // With three entries, 0 to 2 pass while -1 and 3 fail. GoToIndex and RemoveEntryAtIndex depend
  // on this bound.
  return history && index >= 0 && index < history->GetEntryCount();
}

void WebContentsWrapper::GoToIndex(int32_t index) {
  if (CanGoToIndex(index)) {
    controller()->GoToIndex(index);
  }
}

int32_t WebContentsWrapper::GetCurrentEntryIndex() {
  content::NavigationController* history = controller();
  // -1 stands for no contents, since 0 would name a real entry.
  return history ? history->GetCurrentEntryIndex() : -1;
}

v8::Local<v8::Value> WebContentsWrapper::GetEntryAtIndex(v8::Isolate* isolate,
                                                         int32_t index) {
  content::NavigationController* history = controller();
  // Without a contents the converter receives a null entry and decides what script gets.
  return ConvertNavigationEntryToV8(
      isolate, history ? history->GetEntryAtIndex(index) : nullptr);
}

int32_t WebContentsWrapper::GetEntryCount() {
  content::NavigationController* history = controller();
  return history ? history->GetEntryCount() : 0;
}

bool WebContentsWrapper::RemoveEntryAtIndex(int32_t index) {
  // The bounds test runs first and short-circuits, so the controller is reached only with an index
  // it holds.
  return CanGoToIndex(index) && controller()->RemoveEntryAtIndex(index);
}

v8::Local<v8::Value> WebContentsWrapper::GetAllEntries(v8::Isolate* isolate) {
  std::vector<const content::NavigationEntry*> entries;
  content::NavigationController* history = controller();
  const int count = history ? history->GetEntryCount() : 0;
  // A fresh contents holds only its initial entry, which is no history.
  const bool only_initial = count == 1 && history->GetEntryAtIndex(0) &&
                            history->GetEntryAtIndex(0)->IsInitialEntry();
  for (int i = 0; i < count && !only_initial; ++i) {
    entries.push_back(history->GetEntryAtIndex(i));
  }
  return ConvertNavigationEntryListToV8(isolate, entries);
}

void WebContentsWrapper::ClearHistory() {
  content::NavigationController* history = controller();
  // Leaves the history as it is when the controller cannot prune at the moment.
  if (history && history->CanPruneAllButLastCommitted()) {
    history->PruneAllButLastCommitted();
  }
}

// Replaces the history of a contents that has not navigated yet. Everything is checked and
// converted before the contents is touched, so a raised error leaves the old history in place.
void WebContentsWrapper::RestoreHistory(
    v8::Isolate* isolate,
    int32_t index,
    std::vector<v8::Local<v8::Object>> entries) {
  content::NavigationController* history = controller();
  if (!history) {
    return;
  }
  JsErrorRaiser errors(isolate);
  content::NavigationEntry* last = history->GetLastCommittedEntry();
  // Having no committed entry at all is refused in the same way as having navigated.
  if (!last || !last->IsInitialEntry()) {
    errors.RaiseError(surface::kRestoreAfterNavigationError);
    return;
  }
  const std::string user_agent = web_contents_->GetUserAgentOverride();
  std::vector<std::unique_ptr<content::NavigationEntry>> restored;
  for (v8::Local<v8::Object> object : entries) {
    std::unique_ptr<content::NavigationEntry> entry =
        ConvertV8ToNavigationEntry(isolate, object);
    if (!entry) {
      errors.RaiseError(surface::kBadEntryErrorPrefix +
                        base::NumberToString(index) +
                        surface::kBadEntryErrorSuffix);
      return;
    }
    // Each entry records whether an override is in force, matching the user agent that is set
    // again just before the restore.
    entry->SetIsOverridingUserAgent(!user_agent.empty());
    restored.push_back(std::move(entry));
  }
  // Comes before the index test, so an empty list is ignored without an error, whatever the index.
  if (restored.empty()) {
    return;
  }
  // The engine takes the index unchecked.
  if (index < 0 || index >= static_cast<int32_t>(restored.size())) {
    errors.RaiseError(surface::kRestoreIndexError);
    return;
  }
  web_contents_->SetUserAgentOverride(user_agent);
  history->Restore(index, content::NavigationController::RestoreType::kRestored,
                   &restored);
  // Restoring only puts the entries in place; this call starts loading the selected one.
  history->LoadIfNecessary();
}

}  // namespace vireo
