/*
 * Serves and requests named interfaces over one router. Requests that carry a pipe of their own
 * travel as `GetInterface` messages on the primary interface, sent and received by `Provider`.
 * Associated interfaces share the router's pipe: an id allocated here goes out with the request,
 * and the router reports the peer's requests to `BindAssociated`. Both paths look for a binder
 * under the exact name first, and only then read the name as a frame request with a routing id at
 * its end.
 */
#include "platform/mojo/bindings/associated.h"

#include <cstdint>
#include <cstdlib>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/validation.h"

namespace mojo {
namespace {

// Between an interface's name and the routing id of the frame asking.
constexpr char kFrameRequestSeparator = '#';

constexpr char kProviderName[] = "mojo.InterfaceProvider";

// The interface name and routing id of a frame request; false for a
// plain name.
bool SplitFrameRequestName(const std::string& name,
                           std::string* interface_name,
                           int32_t* routing_id) {
  // The last separator counts, so an interface name may contain one itself: "a.B#7" gives "a.B"
  // and 7.
  const size_t separator = name.rfind(kFrameRequestSeparator);
  if (separator == std::string::npos) {
    return false;
  }
  const std::string digits = name.substr(separator + 1);
  char* end = nullptr;
  const long id = std::strtol(digits.c_str(), &end, 10);
  // `strtol` stops at the first character it cannot use, so "7x" is refused by the end test. Empty
  // digits would pass that test and need their own. The range test must precede the narrowing
  // cast.
  if (digits.empty() || *end != '\0' || id < INT32_MIN || id > INT32_MAX) {
    return false;
  }
  *interface_name = name.substr(0, separator);
  *routing_id = static_cast<int32_t>(id);
  return true;
}
constexpr uint32_t kGetInterfaceId =
    HashMethodId("mojo.InterfaceProvider.GetInterface");

// Offsets count from the start of the struct, whose header fills the first 8 bytes: the string
// pointer is at 8 and the handle index at 16, padded to 24 in all. `Request` and `Accept` use the
// same numbers by hand, so a change here must be made there too.
constexpr FieldDefinition kGetInterfaceFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kHandle},
};
constexpr StructDefinition kGetInterfaceParams{24, kGetInterfaceFields, 2};
constexpr MethodDefinition kProviderMethods[] = {
    {"GetInterface", kGetInterfaceId, 0, &kGetInterfaceParams, nullptr},
};
constexpr InterfaceDefinition kProviderDefinition{kProviderName,
                                                  kProviderMethods, 1};

}  // namespace

// The channel's own interface: the peer's requests for interfaces with a
// pipe of their own.
class AssociatedInterfaceChannel::Provider : public EndpointClient::Stub {
 public:
  // Reads the channel's router, so the channel must have set `router_` before it creates its
  // provider.
  explicit Provider(AssociatedInterfaceChannel* channel)
      : channel_(channel),
        client_(channel->router_,
                kPrimaryInterfaceId,
                kProviderDefinition,
                this) {}

  void Request(const std::string& name, ScopedMessagePipeHandle pipe) {
    Message message = client_.MakeRequest(kGetInterfaceId, 0);
    PayloadBuilder builder(&message.payload());
    size_t params = builder.AllocateStruct(24);
    builder.SetPointer(params + 8, builder.WriteString(name));
    // The field holds an index into the message's handles, not the pipe itself; 0 is the pipe
    // attached next.
    builder.Write<uint32_t>(params + 16, 0);
    message.handles().emplace_back(std::move(pipe));
    client_.Send(std::move(message));
  }
  EndpointClient* client() { return &client_; }

 private:
  // Returning false marks the message as malformed; a well-formed request for a name nobody serves
  // still returns true.
  bool Accept(Message* message, std::unique_ptr<MessageResponder>) override {
    PayloadReader reader(message->payload());
    std::string name;
    if (!reader.ReadString(8, &name)) {
      return false;
    }
    AttachedHandle& handle = message->handles()[reader.Read<uint32_t>(16)];
    if (handle.kind != AttachedHandle::Kind::kMessagePipe) {
      return false;
    }
    // A binder registered under the full name wins, even if that name looks like a frame request.
    auto binder = channel_->binders_.find(name);
    if (binder != channel_->binders_.end()) {
      binder->second.Run(std::move(handle.pipe));
      return true;
    }
    std::string interface_name;
    int32_t routing_id = 0;
    if (channel_->frame_interface_binder_ &&
        SplitFrameRequestName(name, &interface_name, &routing_id)) {
      channel_->frame_interface_binder_.Run(interface_name, routing_id,
                                            std::move(handle.pipe));
    }
    // An unknown name closes the pipe with the message.
    return true;
  }

  AssociatedInterfaceChannel* const channel_;  // Owns this.
  EndpointClient client_;
};

AssociatedInterfaceChannel::AssociatedInterfaceChannel(
    ScopedMessagePipeHandle pipe)
    : router_(base::MakeRefCounted<Router>(std::move(pipe))) {
  provider_ = std::make_unique<Provider>(this);
  // `Unretained` holds no reference to the channel, which is why the destructor has to clear this
  // binder.
  router_->set_associated_binder(base::BindRepeating(
      &AssociatedInterfaceChannel::BindAssociated, base::Unretained(this)));
}

AssociatedInterfaceChannel::~AssociatedInterfaceChannel() {
  // The router is reference-counted and endpoints may keep it alive after the channel, so the
  // callback into this object goes first. The provider's client is then destroyed before the pipe
  // is closed.
  router_->set_associated_binder({});
  provider_.reset();
  router_->CloseWithReason(std::nullopt);
}

void AssociatedInterfaceChannel::AddAssociatedInterface(
    const std::string& name,
    AssociatedBinder binder) {
  // Registering a name again replaces its earlier binder.
  associated_binders_[name] = std::move(binder);
}

void AssociatedInterfaceChannel::AddInterface(const std::string& name,
                                              InterfaceBinder binder) {
  binders_[name] = std::move(binder);
}

void AssociatedInterfaceChannel::SetFrameAssociatedBinder(
    FrameAssociatedBinder binder) {
  frame_binder_ = std::move(binder);
}

void AssociatedInterfaceChannel::SetFrameInterfaceBinder(
    FrameInterfaceBinder binder) {
  frame_interface_binder_ = std::move(binder);
}

// static
std::string AssociatedInterfaceChannel::FrameRequestName(
    const std::string& name,
    int32_t routing_id) {
  // The inverse of `SplitFrameRequestName`: "a.B" and 7 give "a.B#7".
  return name + kFrameRequestSeparator + std::to_string(routing_id);
}

PendingAssociatedEndpoint AssociatedInterfaceChannel::NewEndpointPair(
    PendingAssociatedEndpoint* remote_end) {
  // Both ends name one interface id; it reaches the peer with the request.
  const uint32_t id = router_->AllocateInterfaceId();
  *remote_end = PendingAssociatedEndpoint(router_, id);
  // The caller keeps one end and can pass the other to `RequestFrameAssociatedInterface`, which
  // sends its id to the peer.
  return PendingAssociatedEndpoint(router_, id);
}

void AssociatedInterfaceChannel::RequestFrameAssociatedInterface(
    const std::string& name,
    int32_t routing_id,
    PendingAssociatedEndpoint receiver) {
  uint32_t id = 0;
  scoped_refptr<Router> router = receiver.Take(&id);
  // An id has meaning only on the router that allocated it, so an endpoint from another channel is
  // dropped and no request is sent.
  if (router != router_) {
    return;
  }
  router_->RequestAssociatedInterface(FrameRequestName(name, routing_id), id);
}

void AssociatedInterfaceChannel::GetInterfaceByName(
    const std::string& name,
    ScopedMessagePipeHandle pipe) {
  provider_->Request(name, std::move(pipe));
}

void AssociatedInterfaceChannel::set_disconnect_handler(
    base::OnceClosure handler) {
  // The primary interface's client stands for the whole channel, here and in `is_connected`.
  provider_->client()->set_disconnect_handler(std::move(handler));
}

bool AssociatedInterfaceChannel::is_connected() const {
  return !provider_->client()->encountered_error();
}

void AssociatedInterfaceChannel::BindAssociated(const std::string& name,
                                                uint32_t id) {
  // Made before any lookup, so that each early return below also drops the endpoint.
  PendingAssociatedEndpoint endpoint(router_, id);
  auto binder = associated_binders_.find(name);
  const size_t separator = name.rfind(kFrameRequestSeparator);
  // Only a name without a binder of its own is taken apart, and one without a separator falls
  // through to the check at the end.
  if (binder == associated_binders_.end() && separator != std::string::npos) {
    const std::string interface_name = name.substr(0, separator);
    char* end = nullptr;
    const std::string digits = name.substr(separator + 1);
    const long routing_id = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || routing_id < INT32_MIN ||
        routing_id > INT32_MAX) {
      return;
    }
    // When set, the frame binder gets every well-formed frame request that reaches this point,
    // whether or not it knows the interface.
    if (frame_binder_) {
      frame_binder_.Run(interface_name, static_cast<int32_t>(routing_id),
                        std::move(endpoint));
      return;
    }
    // With no frame binder the routing id is ignored: "a.B#7" goes to the binder registered for
    // "a.B", if there is one.
    binder = associated_binders_.find(interface_name);
  }
  if (binder == associated_binders_.end()) {
    // Dropping the endpoint tells the peer.
    return;
  }
  binder->second.Run(std::move(endpoint));
}

}  // namespace mojo
