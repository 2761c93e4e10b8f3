#ifndef PLATFORM_MOJO_BINDINGS_SERVICE_FACTORY_H_
#define PLATFORM_MOJO_BINDINGS_SERVICE_FACTORY_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/pending.h"

namespace mojo {

// Makes service implementations for receivers asked for by interface name,
// and keeps each for as long as the process serves it. Lives on the thread
// that runs its services.
class ServiceFactory {
 public:
  // One implementation of any type, owned here.
  class Instance {
   public:
    virtual ~Instance() = default;
  };
  using Factory = base::RepeatingCallback<std::unique_ptr<Instance>(
      GenericPendingReceiver)>;

  ServiceFactory();
  ServiceFactory(const ServiceFactory&) = delete;
  ServiceFactory& operator=(const ServiceFactory&) = delete;
  ~ServiceFactory();

  // `make` takes the receiver and returns the implementation (may be null);
  // adding a name again replaces its factory.
  template <typename Impl>
  void Add(
      const std::string& name,
      base::RepeatingCallback<std::unique_ptr<Impl>(GenericPendingReceiver)>
          make) {
    factories_[name] = base::BindRepeating(
        [](const base::RepeatingCallback<std::unique_ptr<Impl>(
               GenericPendingReceiver)>& make,
           GenericPendingReceiver receiver) -> std::unique_ptr<Instance> {
          std::unique_ptr<Impl> impl = make.Run(std::move(receiver));
          if (!impl) {
            return nullptr;
          }
          return std::make_unique<Held<Impl>>(std::move(impl));
        },
        std::move(make));
  }

  bool CanRunService(const std::string& name) const {
    return factories_.count(name) != 0;
  }
  // Makes and keeps the implementation for `receiver`; false when no
  // factory has its name.
  bool RunService(GenericPendingReceiver receiver);
  size_t instance_count() const { return instances_.size(); }
  std::vector<std::string> names() const;

 private:
  template <typename Impl>
  struct Held : Instance {
    explicit Held(std::unique_ptr<Impl> owned) : impl(std::move(owned)) {}
    std::unique_ptr<Impl> impl;
  };

  std::map<std::string, Factory> factories_;
  // Destroyed newest first with the factory.
  std::vector<std::unique_ptr<Instance>> instances_;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_SERVICE_FACTORY_H_
