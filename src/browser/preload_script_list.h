#ifndef SRC_BROWSER_PRELOAD_SCRIPT_LIST_H_
#define SRC_BROWSER_PRELOAD_SCRIPT_LIST_H_

#include <vector>

#include "platform/base/supports_user_data.h"
#include "src/common/preload_script.h"

namespace content {
class BrowserContext;
}

namespace vireo {

// The preload scripts of one browser context, in registration order with
// unique ids: user data of the context, which owns it. Changes apply to
// renderers made afterwards. Lives on the UI thread.
class PreloadScriptList : public base::SupportsUserData::Data {
 public:
  // Attaches an empty list, replacing any earlier one.
  static void AttachTo(content::BrowserContext* browser_context);
  // Null while none is attached.
  static PreloadScriptList* FromBrowserContext(
      content::BrowserContext* browser_context);

  PreloadScriptList();
  ~PreloadScriptList() override;

  std::vector<PreloadScript>& scripts() { return scripts_; }
  // True when a script runs in service workers.
  bool HasScriptsOfType1() const;

 private:
  std::vector<PreloadScript> scripts_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_PRELOAD_SCRIPT_LIST_H_
