#ifndef SRC_EXTENSIONS_API_TABS_INJECT_CODE_H_
#define SRC_EXTENSIONS_API_TABS_INJECT_CODE_H_

#include <optional>
#include <string>

#include "platform/extensions/browser/extension_function.h"
#include "src/extensions/api/generated_api.h"

namespace vireo {

// What the tabs functions that inject code or style into a tab share: the
// tab and details they name, and whether the tab's page may be touched.
class TabsInjectCodeHandler : public extensions::ExtensionFunction {
 public:
  // False for arguments of the wrong form (the call's validation
  // failure): fewer than two, a tab id below 0 or none (there is no current
  // tab), details that are no injection details. The first outcome sticks.
  bool ParseArguments();
  // Whether the extension may inject into the frame the details name (the
  // top frame by default) of the parsed tab; otherwise `*error` says why (left
  // empty when the tab is gone). A frame that committed nothing passes: the
  // renderer checks again.
  bool CanInjectIntoPage(std::string* error);

  int tab_id() const { return tab_id_; }
  const extension_api::TabInjectDetails& details() const { return *details_; }

 protected:
  ~TabsInjectCodeHandler() override;

 private:
  std::optional<bool> parsed_;
  int tab_id_ = -1;
  std::optional<extension_api::TabInjectDetails> details_;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_TABS_INJECT_CODE_H_
