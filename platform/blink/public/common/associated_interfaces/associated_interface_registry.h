#ifndef PLATFORM_BLINK_PUBLIC_COMMON_ASSOCIATED_INTERFACES_ASSOCIATED_INTERFACE_REGISTRY_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_ASSOCIATED_INTERFACES_ASSOCIATED_INTERFACE_REGISTRY_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/pending.h"

namespace blink {

// The binders of the associated interfaces a frame serves, by name; adding
// a name again replaces its binder. Lives on its frame's thread.
class AssociatedInterfaceRegistry {
 public:
  using Binder = base::RepeatingCallback<void(mojo::PendingAssociatedEndpoint)>;

  void AddInterface(const std::string& name, Binder binder) {
    binders_[name] = std::move(binder);
  }

  // Runs the binder of `name` with `endpoint`; false (the endpoint kept)
  // without one.
  bool TryBindInterface(const std::string& name,
                        mojo::PendingAssociatedEndpoint* endpoint) {
    auto found = binders_.find(name);
    if (found == binders_.end()) {
      return false;
    }
    found->second.Run(std::move(*endpoint));
    return true;
  }

  void RemoveInterface(const std::string& name) { binders_.erase(name); }

  bool HasInterface(const std::string& name) const {
    return binders_.count(name) != 0;
  }
  std::vector<std::string> GetInterfaceNames() const {
    std::vector<std::string> names;
    for (const auto& [name, binder] : binders_) {
      names.push_back(name);
    }
    return names;
  }

 private:
  std::map<std::string, Binder> binders_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_ASSOCIATED_INTERFACES_ASSOCIATED_INTERFACE_REGISTRY_H_
