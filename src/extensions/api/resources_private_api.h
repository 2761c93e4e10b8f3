#ifndef SRC_EXTENSIONS_API_RESOURCES_PRIVATE_API_H_
#define SRC_EXTENSIONS_API_RESOURCES_PRIVATE_API_H_

#include "platform/extensions/browser/extension_function.h"

namespace vireo {

// Answers the built-in PDF viewer's request for its load-time strings: one
// dictionary of the viewer's texts and the locale's page defaults. The
// viewer is the only component this runtime serves; asking for another is
// refused as malformed input.
class ResourcesGetStringsHandler : public extensions::ExtensionFunction {
 public:
  ResourcesGetStringsHandler() = default;

  ResponseAction Run() override;

 private:
  ~ResourcesGetStringsHandler() override = default;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_RESOURCES_PRIVATE_API_H_
