/*
 * Keeps one process-wide set of hooks for making print managers and attaches the resulting manager
 * to a web contents as user data. SetHooks has to run before CreateForWebContents, which otherwise
 * attaches nothing; FromWebContents then finds the manager under the same key.
 */
#include "src/contents/print_manager.h"

#include <utility>

#include "platform/content/public/browser/web_contents.h"

namespace vireo {
namespace {

// Only the address of this constant matters, as the user data key; its value is never read.
const char kPrintManagerKey = 0;

PrintManager::Hooks& StoredHooks() {
  static PrintManager::Hooks hooks;
  return hooks;
}

}  // namespace

// static
void PrintManager::SetHooks(Hooks hooks) {
  StoredHooks() = hooks;
}

// static
const PrintManager::Hooks& PrintManager::hooks() {
  return StoredHooks();
}

// static
void PrintManager::CreateForWebContents(content::WebContents* contents) {
  if (!contents || FromWebContents(contents) || !StoredHooks().create) {
    return;
  }
  contents->SetUserData(UserDataKey(), StoredHooks().create(contents));
}

// static
PrintManager* PrintManager::FromWebContents(content::WebContents* contents) {
  return contents
             ? static_cast<PrintManager*>(contents->GetUserData(UserDataKey()))
             : nullptr;
}

#if defined(VIREO_TESTING)
// static
void PrintManager::RemoveForTesting(content::WebContents* contents) {
  contents->RemoveUserData(UserDataKey());
}
#endif

// static
const void* PrintManager::UserDataKey() {
  return &kPrintManagerKey;
}

}  // namespace vireo
