/*
 * Connects an interface implementation to a message pipe so that incoming requests reach it as
 * calls. Binding wraps the pending end's pipe in a new router and makes an endpoint client over
 * it, with the stub as the target; deleting that client is what unbinds. Handlers and pausing act
 * on the current client, so they come after a bind. The helper at the end ties the
 * implementation's lifetime to the pipe.
 */
#ifndef PLATFORM_MOJO_BINDINGS_RECEIVER_H_
#define PLATFORM_MOJO_BINDINGS_RECEIVER_H_

#include <memory>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {

// The implementing side of an interface: hands each request, on the thread
// that bound it, to `impl` (not owned; outlives the binding). Interface
// types provide `Definition_()` and a `Stub_` made over the implementation.
template <typename Interface>
class ReceiverBase {
 public:
  explicit ReceiverBase(Interface* impl) : stub_(impl) {}
  ReceiverBase(const ReceiverBase&) = delete;
  ReceiverBase& operator=(const ReceiverBase&) = delete;
  ~ReceiverBase() { reset(); }

  bool is_bound() const { return client_ != nullptr; }
  void reset() { client_.reset(); }
  // The reason has to go out through the client before reset() deletes it. An unbound receiver has
  // nobody to tell, so nothing happens.
  void ResetWithReason(uint32_t code, const std::string& text) {
    if (client_) {
      client_->Close(DisconnectReason{code, text});
    }
    reset();
  }
  // The handler goes to the current client. A later Bind() makes a new client, so the handler must
  // be set again.
  void set_disconnect_handler(base::OnceClosure handler) {
    CHECK(client_);
    client_->set_disconnect_handler(std::move(handler));
  }
  void set_disconnect_with_reason_handler(
      base::OnceCallback<void(uint32_t, const std::string&)> handler) {
    CHECK(client_);
    client_->set_disconnect_with_reason_handler(std::move(handler));
  }
  // Messages wait in the pipe while paused.
  void Pause() { client_->router()->PauseIncomingMethodCallProcessing(); }
  // Needs a bound receiver. The pause belongs to the router, so it holds back reading for every
  // interface that shares the pipe.
  void Resume() { client_->router()->ResumeIncomingMethodCallProcessing(); }
  Interface* impl() const { return stub_.impl(); }
  EndpointClient* endpoint_client() const { return client_.get(); }

 protected:
  // Resetting first deletes the old client before the new one is built; plain assignment would
  // have both alive at once over the same stub.
  void BindRouter(scoped_refptr<Router> router, uint32_t id) {
    reset();
    client_ = std::make_unique<EndpointClient>(
        std::move(router), id, Interface::Definition_(), &stub_);
  }

  // Declared before `client_`, which keeps a pointer to it, so that it is destroyed after the
  // client.
  typename Interface::Stub_ stub_;
  std::unique_ptr<EndpointClient> client_;
};

template <typename Interface>
class Receiver : public ReceiverBase<Interface> {
 public:
  explicit Receiver(Interface* impl) : ReceiverBase<Interface>(impl) {}
  Receiver(Interface* impl, PendingReceiver<Interface> pending)
      : ReceiverBase<Interface>(impl) {
    Bind(std::move(pending));
  }

  void Bind(PendingReceiver<Interface> pending) {
    CHECK(pending.is_valid());
    this->BindRouter(base::MakeRefCounted<Router>(pending.PassPipe()),
                     kPrimaryInterfaceId);
  }
  PendingRemote<Interface> BindNewPipeAndPassRemote() {
    MessagePipe pipe;
    Bind(PendingReceiver<Interface>(std::move(pipe.handle0)));
    return PendingRemote<Interface>(std::move(pipe.handle1));
  }
  // Gives the pipe back with its unread messages.
  PendingReceiver<Interface> Unbind() {
    CHECK(this->client_);
    // This reference keeps the router alive once the client is gone. The reset must come before
    // PassMessagePipe(), which CHECKs that no endpoint is attached; an associated endpoint still
    // on the router fails that check too.
    scoped_refptr<Router> router = this->client_->router();
    this->reset();
    return PendingReceiver<Interface>(router->PassMessagePipe());
  }
};

// Binds `impl` to `pending`; the implementation is deleted when the pipe
// disconnects.
template <typename Interface, typename Impl>
void MakeSelfOwnedReceiver(std::unique_ptr<Impl> impl,
                           PendingReceiver<Interface> pending) {
  struct Owned {
    explicit Owned(std::unique_ptr<Impl> owned_impl)
        : impl(std::move(owned_impl)), receiver(impl.get()) {}
    // Order matters: `receiver` is built from `impl` and is destroyed before it, so the stub never
    // outlives its target.
    std::unique_ptr<Impl> impl;
    Receiver<Interface> receiver;
  };
  auto* owned = new Owned(std::move(impl));
  owned->receiver.Bind(std::move(pending));
  // Set after Bind() because it CHECKs for a client. The router reports disconnects from posted
  // tasks, so none can slip in between.
  owned->receiver.set_disconnect_handler(
      base::BindOnce([](Owned* self) { delete self; }, owned));
}

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_RECEIVER_H_
