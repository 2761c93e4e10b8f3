#ifndef PLATFORM_EXTENSIONS_COMMON_MANIFEST_HANDLER_H_
#define PLATFORM_EXTENSIONS_COMMON_MANIFEST_HANDLER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/values.h"

namespace extensions {

// Checks the manifest keys it handles.
class ManifestHandler {
 public:
  virtual ~ManifestHandler() = default;

  virtual std::vector<std::string> Keys() const = 0;
  // False with `*error` set when the manifest's value of a key is wrong.
  virtual bool Validate(const base::Value::Dict& manifest,
                        std::string* error) const = 0;
};

// The process-wide list of manifest handlers, in registration order.
class ManifestHandlerRegistry {
 public:
  static ManifestHandlerRegistry& Get();

  ManifestHandlerRegistry();
  ManifestHandlerRegistry(const ManifestHandlerRegistry&) = delete;
  ManifestHandlerRegistry& operator=(const ManifestHandlerRegistry&) = delete;
  ~ManifestHandlerRegistry();

  void RegisterHandler(std::unique_ptr<ManifestHandler> handler);
  const std::vector<std::unique_ptr<ManifestHandler>>& handlers() const {
    return handlers_;
  }
  // Every handler's check, in order; false at the first refusal.
  bool ValidateManifest(const base::Value::Dict& manifest,
                        std::string* error) const;

 private:
  std::vector<std::unique_ptr<ManifestHandler>> handlers_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_MANIFEST_HANDLER_H_
