#ifndef PLATFORM_MOJO_BINDINGS_BINDER_MAP_WITH_CONTEXT_H_
#define PLATFORM_MOJO_BINDINGS_BINDER_MAP_WITH_CONTEXT_H_

#include <map>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/core/handle.h"

namespace mojo {

// The interfaces a peer reaches through one broker, by name, each binder
// run with the broker's context value (a frame host, say) and the pipe of
// one receiver. Adding a name again replaces its binder. Binders run at
// once, on the thread of the map.
template <typename Context>
class BinderMapWithContext {
 public:
  using GenericBinder =
      base::RepeatingCallback<void(Context, ScopedMessagePipeHandle)>;

  BinderMapWithContext() = default;
  BinderMapWithContext(const BinderMapWithContext&) = delete;
  BinderMapWithContext& operator=(const BinderMapWithContext&) = delete;

  template <typename Interface>
  void Add(base::RepeatingCallback<void(Context, PendingReceiver<Interface>)>
               binder) {
    binders_[Interface::Name_] = base::BindRepeating(
        [](base::RepeatingCallback<void(Context, PendingReceiver<Interface>)>
               binder,
           Context context, ScopedMessagePipeHandle pipe) {
          binder.Run(context, PendingReceiver<Interface>(std::move(pipe)));
        },
        std::move(binder));
  }
  bool Contains(const std::string& name) const {
    return binders_.count(name) != 0;
  }
  // Runs the binder of `name`; false, the pipe left in `*pipe`, without one.
  bool TryBind(Context context,
               const std::string& name,
               ScopedMessagePipeHandle* pipe) const {
    auto found = binders_.find(name);
    if (found == binders_.end()) {
      return false;
    }
    found->second.Run(context, std::move(*pipe));
    return true;
  }

 private:
  std::map<std::string, GenericBinder> binders_;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_BINDER_MAP_WITH_CONTEXT_H_
