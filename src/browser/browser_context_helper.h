#ifndef SRC_BROWSER_BROWSER_CONTEXT_HELPER_H_
#define SRC_BROWSER_BROWSER_CONTEXT_HELPER_H_

#include "platform/base/memory/ref_counted.h"

namespace vireo {

// The engine-side helper object every browser context makes with itself
// and hands to the engine on request; it adds nothing of its own. Shared by
// reference; UI thread.
class BrowserContextHelper : public base::RefCounted<BrowserContextHelper> {
 public:
  BrowserContextHelper() = default;
  BrowserContextHelper(const BrowserContextHelper&) = delete;
  BrowserContextHelper& operator=(const BrowserContextHelper&) = delete;

 private:
  friend class base::RefCounted<BrowserContextHelper>;
  ~BrowserContextHelper() = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_BROWSER_CONTEXT_HELPER_H_
