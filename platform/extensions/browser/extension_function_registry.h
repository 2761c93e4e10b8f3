#ifndef PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_REGISTRY_H_
#define PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_REGISTRY_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/no_destructor.h"
#include "platform/extensions/browser/extension_function.h"

namespace extensions {

// The process-wide table of the extension functions the browser carries
// out, by full name ("tabs.update"). UI thread.
class ExtensionFunctionRegistry {
 public:
  using Factory = scoped_refptr<ExtensionFunction> (*)();

  static ExtensionFunctionRegistry& GetInstance();

  ExtensionFunctionRegistry(const ExtensionFunctionRegistry&) = delete;
  ExtensionFunctionRegistry& operator=(const ExtensionFunctionRegistry&) =
      delete;

  // Registering a name twice keeps the later factory.
  void Register(std::string_view name, Factory factory);
  template <typename T>
  void RegisterFunction(std::string_view name) {
    Register(name, [] { return scoped_refptr<ExtensionFunction>(new T()); });
  }

  bool IsRegistered(std::string_view name) const;
  // A fresh function object named `name`, or null when none is registered.
  scoped_refptr<ExtensionFunction> NewFunction(std::string_view name) const;
  std::vector<std::string> GetAllNames() const;

#if defined(VIREO_TESTING)
  void ResetForTesting() {
    factories_.clear();
  }
#endif

 private:
  friend class base::NoDestructor<ExtensionFunctionRegistry>;
  ExtensionFunctionRegistry();
  ~ExtensionFunctionRegistry();

  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_REGISTRY_H_
