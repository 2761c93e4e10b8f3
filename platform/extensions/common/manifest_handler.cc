/*
 * Collects manifest handlers and runs a manifest past them. The registry owns the handlers it is
 * given and has no call to remove one.
 */
#include "platform/extensions/common/manifest_handler.h"

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"

namespace extensions {

// static
ManifestHandlerRegistry& ManifestHandlerRegistry::Get() {
  // Built on the first call and never destroyed, so it stays usable while other statics are torn
  // down.
  static base::NoDestructor<ManifestHandlerRegistry> registry;
  return *registry;
}

ManifestHandlerRegistry::ManifestHandlerRegistry() = default;
ManifestHandlerRegistry::~ManifestHandlerRegistry() = default;

void ManifestHandlerRegistry::RegisterHandler(
    std::unique_ptr<ManifestHandler> handler) {
  CHECK(handler);
  handlers_.push_back(std::move(handler));
}

bool ManifestHandlerRegistry::ValidateManifest(
    const base::Value::Dict& manifest,
    std::string* error) const {
  // Later handlers do not run after a refusal, so `*error` comes from the one that refused. With
  // no handlers, any manifest passes.
  for (const auto& handler : handlers_) {
    if (!handler->Validate(manifest, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace extensions
