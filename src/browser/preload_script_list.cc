/*
 * Keeps the preload scripts of a browser context as user data on that context, attached and found
 * again through one file-local key.
 */
#include "src/browser/preload_script_list.h"

#include <algorithm>
#include <memory>

#include "platform/content/public/browser/browser_context.h"

namespace vireo {
namespace {

// Only the address matters, as the user-data key; the value is never read.
const char kUserDataKey = 0;

}  // namespace

// static
void PreloadScriptList::AttachTo(content::BrowserContext* browser_context) {
  browser_context->SetUserData(&kUserDataKey,
                               std::make_unique<PreloadScriptList>());
}

// static
PreloadScriptList* PreloadScriptList::FromBrowserContext(
    content::BrowserContext* browser_context) {
  return static_cast<PreloadScriptList*>(
      browser_context->GetUserData(&kUserDataKey));
}

PreloadScriptList::PreloadScriptList() = default;

PreloadScriptList::~PreloadScriptList() {
  // Entries go last to first.
  while (!scripts_.empty()) {
    // A vector's own destructor does not promise this order, so the entries are popped one by one.
    scripts_.pop_back();
  }
}

bool PreloadScriptList::HasScriptsOfType1() const {
  return std::any_of(scripts_.begin(), scripts_.end(),
                     [](const PreloadScript& script) {
                       return script.type == PreloadScriptType::kServiceWorker;
                     });
}

}  // namespace vireo
