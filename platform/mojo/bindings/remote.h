/*
 * Gives callers a proxy whose method calls become messages on a pipe. Binding wraps the pending
 * end's pipe in a new router, makes an endpoint client over it and then a proxy over the client;
 * get() and the arrow operator hand out that proxy. Resetting tears the two down in reverse, and
 * unbinding does so while keeping the pipe for later use.
 */
#ifndef PLATFORM_MOJO_BINDINGS_REMOTE_H_
#define PLATFORM_MOJO_BINDINGS_REMOTE_H_

#include <memory>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {

// The calling side of an interface, bound on the calling thread. Interface
// types provide `Definition_()` and a `Proxy_` made over an `EndpointClient`.
// Shared by plain and associated remotes.
template <typename Interface>
class RemoteBase {
 public:
  RemoteBase() = default;
  RemoteBase(const RemoteBase&) = delete;
  RemoteBase& operator=(const RemoteBase&) = delete;

  bool is_bound() const { return client_ != nullptr; }
  explicit operator bool() const { return is_bound(); }
  // Differs from is_bound(): after a disconnect the client stays until reset(), so the remote is
  // still bound but no longer connected.
  bool is_connected() const { return client_ && !client_->encountered_error(); }
  // The proxy; the remote must be bound.
  Interface* get() const {
    CHECK(proxy_) << "calling an unbound remote";
    return proxy_.get();
  }
  Interface* operator->() const { return get(); }

  void reset() {
    // The proxy goes first because it was made over a raw pointer to the client.
    proxy_.reset();
    client_.reset();
  }
  // Closes through the client while it still exists, so the reason can be passed on; an unbound
  // remote just stays unbound.
  void ResetWithReason(uint32_t code, const std::string& text) {
    if (client_) {
      client_->Close(DisconnectReason{code, text});
    }
    reset();
  }
  // Must follow a bind, and be repeated after a rebind, since the handler goes to the client of
  // the moment.
  void set_disconnect_handler(base::OnceClosure handler) {
    CHECK(client_);
    client_->set_disconnect_handler(std::move(handler));
  }
  void set_disconnect_with_reason_handler(
      base::OnceCallback<void(uint32_t, const std::string&)> handler) {
    CHECK(client_);
    client_->set_disconnect_with_reason_handler(std::move(handler));
  }
  EndpointClient* endpoint_client() const { return client_.get(); }

 protected:
  void BindRouter(scoped_refptr<Router> router, uint32_t id) {
    reset();
    // The null argument stands where a receiver passes its stub: a remote has no implementation to
    // call.
    client_ = std::make_unique<EndpointClient>(
        std::move(router), id, Interface::Definition_(), nullptr);
    proxy_ = std::make_unique<typename Interface::Proxy_>(client_.get());
  }

  // Declared before `proxy_` so that the implicit destructor also drops the proxy before the
  // client.
  std::unique_ptr<EndpointClient> client_;
  std::unique_ptr<typename Interface::Proxy_> proxy_;
};

template <typename Interface>
class Remote : public RemoteBase<Interface> {
 public:
  Remote() = default;
  explicit Remote(PendingRemote<Interface> pending) {
    Bind(std::move(pending));
  }

  void Bind(PendingRemote<Interface> pending) {
    CHECK(pending.is_valid());
    this->BindRouter(base::MakeRefCounted<Router>(pending.PassPipe()),
                     kPrimaryInterfaceId);
  }
  // Calls can be made at once; they wait in the pipe until the returned receiver is bound.
  PendingReceiver<Interface> BindNewPipeAndPassReceiver() {
    MessagePipe pipe;
    Bind(PendingRemote<Interface>(std::move(pipe.handle0)));
    return PendingReceiver<Interface>(std::move(pipe.handle1));
  }
  // Gives the pipe back with its unread messages.
  PendingRemote<Interface> Unbind() {
    CHECK(this->client_);
    // Holding the router lets it survive the reset, which must come first because
    // PassMessagePipe() refuses to run while an endpoint is attached.
    scoped_refptr<Router> router = this->client_->router();
    this->reset();
    return PendingRemote<Interface>(router->PassMessagePipe());
  }
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_REMOTE_H_
