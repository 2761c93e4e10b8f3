#ifndef PLATFORM_MOJO_BINDINGS_ASSOCIATED_H_
#define PLATFORM_MOJO_BINDINGS_ASSOCIATED_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/bindings/router.h"

namespace mojo {

// Associated ends share their channel's pipe, and so one order with every
// other interface of the channel.
template <typename Interface>
class AssociatedRemote : public RemoteBase<Interface> {
 public:
  AssociatedRemote() = default;
  void Bind(PendingAssociatedRemote<Interface> pending) {
    uint32_t id = 0;
    scoped_refptr<Router> router = pending.Take(&id);
    CHECK(router);
    this->BindRouter(std::move(router), id);
  }
};

template <typename Interface>
class AssociatedReceiver : public ReceiverBase<Interface> {
 public:
  explicit AssociatedReceiver(Interface* impl)
      : ReceiverBase<Interface>(impl) {}
  void Bind(PendingAssociatedReceiver<Interface> pending) {
    uint32_t id = 0;
    scoped_refptr<Router> router = pending.Take(&id);
    CHECK(router);
    this->BindRouter(std::move(router), id);
  }
};

// One ordered channel (a frame's, a worker's, a child process's) over a
// pipe: the peer's associated interfaces reach the registry's binders by
// name, `GetAssociatedInterface` binds one of the peer's, and
// `GetInterface` hands a pipe of its own to the peer's binder of that
// name. Lives on the thread that made it.
class AssociatedInterfaceChannel {
 public:
  using AssociatedBinder =
      base::RepeatingCallback<void(PendingAssociatedEndpoint)>;
  using InterfaceBinder =
      base::RepeatingCallback<void(ScopedMessagePipeHandle)>;
  // A frame's request: the interface name and the frame's routing id.
  using FrameAssociatedBinder = base::RepeatingCallback<
      void(const std::string&, int32_t, PendingAssociatedEndpoint)>;
  // A pipe for the frame with the routing id, by interface name.
  using FrameInterfaceBinder = base::RepeatingCallback<
      void(const std::string&, int32_t, ScopedMessagePipeHandle)>;

  explicit AssociatedInterfaceChannel(ScopedMessagePipeHandle pipe);
  AssociatedInterfaceChannel(const AssociatedInterfaceChannel&) = delete;
  AssociatedInterfaceChannel& operator=(const AssociatedInterfaceChannel&) =
      delete;
  ~AssociatedInterfaceChannel();

  // Adding a name again replaces its binder.
  void AddAssociatedInterface(const std::string& name, AssociatedBinder b);
  void AddInterface(const std::string& name, InterfaceBinder binder);
  // Serves the peer's frame requests (`GetFrameAssociatedInterface`); a
  // frame request finds the plain binder of its name when there is none.
  void SetFrameAssociatedBinder(FrameAssociatedBinder binder);
  // Serves the peer's pipes for frames (`GetInterfaceByName` with a
  // `FrameRequestName`) that no plain binder takes.
  void SetFrameInterfaceBinder(FrameInterfaceBinder binder);

  template <typename Interface>
  void GetAssociatedInterface(AssociatedRemote<Interface>* remote) {
    uint32_t id = router_->AllocateInterfaceId();
    router_->RequestAssociatedInterface(Interface::Name_, id);
    remote->Bind(PendingAssociatedRemote<Interface>(router_, id));
  }
  // The peer's interface for the frame with `routing_id`.
  template <typename Interface>
  void GetFrameAssociatedInterface(int32_t routing_id,
                                   AssociatedRemote<Interface>* remote) {
    uint32_t id = router_->AllocateInterfaceId();
    router_->RequestAssociatedInterface(
        FrameRequestName(Interface::Name_, routing_id), id);
    remote->Bind(PendingAssociatedRemote<Interface>(router_, id));
  }
  static std::string FrameRequestName(const std::string& name,
                                      int32_t routing_id);
  // The two ends of a new interface of the channel: the calling end goes
  // to `remote_end`, the returned one to `RequestFrameAssociatedInterface`.
  // The peer hears of the interface only then; what the calling end sends
  // before is dropped.
  PendingAssociatedEndpoint NewEndpointPair(
      PendingAssociatedEndpoint* remote_end);
  // Hands `receiver`, an end this channel made, to the peer's binder of
  // `name` for the frame with `routing_id`; without one the peer drops it.
  void RequestFrameAssociatedInterface(const std::string& name,
                                       int32_t routing_id,
                                       PendingAssociatedEndpoint receiver);
  template <typename Interface>
  void GetInterface(PendingReceiver<Interface> receiver) {
    GetInterfaceByName(Interface::Name_, receiver.PassPipe());
  }
  void GetInterfaceByName(const std::string& name,
                          ScopedMessagePipeHandle pipe);

  // Runs when the channel's pipe goes.
  void set_disconnect_handler(base::OnceClosure handler);
  bool is_connected() const;
  Router* router() const { return router_.get(); }

 private:
  class Provider;

  void BindAssociated(const std::string& name, uint32_t id);

  scoped_refptr<Router> router_;
  std::map<std::string, AssociatedBinder> associated_binders_;
  std::map<std::string, InterfaceBinder> binders_;
  FrameAssociatedBinder frame_binder_;
  FrameInterfaceBinder frame_interface_binder_;
  std::unique_ptr<Provider> provider_;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_ASSOCIATED_H_
