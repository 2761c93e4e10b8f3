/*
 * Looks up a factory by the receiver's interface name, runs it and holds the result until the
 * ServiceFactory itself is destroyed.
 */
#include "platform/mojo/bindings/service_factory.h"

namespace mojo {

ServiceFactory::ServiceFactory() = default;

ServiceFactory::~ServiceFactory() {
  // Popping from the back makes the order explicit: newest first.
  while (!instances_.empty()) {
    instances_.pop_back();
  }
}

bool ServiceFactory::RunService(GenericPendingReceiver receiver) {
  auto it = factories_.find(receiver.name);
  if (it == factories_.end()) {
    return false;
  }
  // A null result is not kept, but the name was known, so the call still returns true.
  if (std::unique_ptr<Instance> instance =
          it->second.Run(std::move(receiver))) {
    instances_.push_back(std::move(instance));
  }
  return true;
}

std::vector<std::string> ServiceFactory::names() const {
  std::vector<std::string> result;
  for (const auto& [name, factory] : factories_) {
    result.push_back(name);
  }
  return result;
}

}  // namespace mojo
