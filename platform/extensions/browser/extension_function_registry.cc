/*
 * Maps function names to factories in one process-wide table: Register fills it, and NewFunction
 * makes a new object for each call of a registered name.
 */
#include "platform/extensions/browser/extension_function_registry.h"

#include "platform/base/no_destructor.h"

namespace extensions {

ExtensionFunctionRegistry& ExtensionFunctionRegistry::GetInstance() {
  // Built on first use and never destroyed, so no exit-time destructor runs.
  static base::NoDestructor<ExtensionFunctionRegistry> registry;
  return *registry;
}

ExtensionFunctionRegistry::ExtensionFunctionRegistry() = default;
ExtensionFunctionRegistry::~ExtensionFunctionRegistry() = default;

void ExtensionFunctionRegistry::Register(std::string_view name,
                                         Factory factory) {
  factories_.insert_or_assign(std::string(name), factory);
}

bool ExtensionFunctionRegistry::IsRegistered(std::string_view name) const {
  return factories_.find(name) != factories_.end();
}

scoped_refptr<ExtensionFunction> ExtensionFunctionRegistry::NewFunction(
    std::string_view name) const {
  auto it = factories_.find(name);
  if (it == factories_.end()) {
    return nullptr;
  }
  scoped_refptr<ExtensionFunction> function = it->second();
  // Factories take no arguments, so the object learns its name here.
  function->set_name(name);
  return function;
}

std::vector<std::string> ExtensionFunctionRegistry::GetAllNames() const {
  std::vector<std::string> names;
  // The map is ordered, so the names come out sorted.
  for (const auto& [name, factory] : factories_) {
    names.push_back(name);
  }
  return names;
}

}  // namespace extensions
