/*
 * Runs a utility child's main loop with the client's interfaces and services attached to the
 * child's channel. `UtilityServices` collects them once, then adds one channel entry per name; a
 * request arriving under that name goes to `Expose` for a plain interface or to `Run` for a
 * service. The start and stop callbacks given to `RunChildMainLoop` create and destroy that
 * object.
 */
#include "platform/content/utility/utility_main.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/utility/content_utility_client.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/binder_map.h"
#include "platform/mojo/bindings/service_factory.h"

namespace content {
namespace {

// What the client registered, bound to the child's channel. There is no
// I/O thread in a utility child of this build: its services run on the
// main thread too.
class UtilityServices {
 public:
  explicit UtilityServices(ContentUtilityClient* client) {
    if (client) {
      // The client has to register everything within these three calls: the loops below take the
      // names once, and a later addition would get no channel entry.
      client->ExposeInterfaces(&binders_);
      client->RegisterMainThreadServices(&main_thread_services_);
      client->RegisterIoThreadServices(&io_thread_services_);
    }
    mojo::AssociatedInterfaceChannel* channel = ChildThread::Get()->channel();
    for (const auto& [name, entry] : binders_.entries()) {
      channel->AddInterface(name,
                            base::BindRepeating(&UtilityServices::Expose,
                                                base::Unretained(this), name));
    }
    for (mojo::ServiceFactory* services :
         {&main_thread_services_, &io_thread_services_}) {
      for (const std::string& name : services->names()) {
        // The callback keeps raw pointers to this object and to one of its factories, so the
        // object must stay at one address while the channel can call it.
        channel->AddInterface(
            name, base::BindRepeating(&UtilityServices::Run,
                                      base::Unretained(this), services, name));
      }
    }
  }

 private:
  // The channel that holds these binders goes before this object.
  void Expose(const std::string& name, mojo::ScopedMessagePipeHandle pipe) {
    binders_.TryBind(name, std::move(pipe));
  }
  void Run(mojo::ServiceFactory* services,
           const std::string& name,
           mojo::ScopedMessagePipeHandle pipe) {
    // A service that does not start is logged, and the child carries on.
    if (!services->RunService({name, std::move(pipe)})) {
      LOG(ERROR) << "no service for " << name;
    }
  }

  mojo::BinderMap binders_;
  mojo::ServiceFactory main_thread_services_;
  mojo::ServiceFactory io_thread_services_;
};

}  // namespace

int RunUtilityMainLoop(ContentUtilityClient* client) {
  // Filled inside the loop because the constructor needs `ChildThread::Get()`. Both callbacks
  // point at this local, so they must run before this function returns.
  std::unique_ptr<UtilityServices> services;
  return RunChildMainLoop(
      base::BindOnce(
          [](std::unique_ptr<UtilityServices>* services,
             ContentUtilityClient* client) {
            *services = std::make_unique<UtilityServices>(client);
          },
          &services, client),
      base::BindOnce(
          [](std::unique_ptr<UtilityServices>* services) { services->reset(); },
          &services));
}

}  // namespace content
