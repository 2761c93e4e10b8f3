/*
 * Carries raw messages over one pipe by attaching itself to a router under the primary interface
 * id, stamping that id on what it sends and passing what arrives to the receiver, until a
 * disconnect or a handover of the pipe ends it.
 */
#include "platform/mojo/bindings/connector.h"

#include <utility>

namespace mojo {

Connector::Connector(ScopedMessagePipeHandle pipe)
    : router_(base::MakeRefCounted<Router>(std::move(pipe))) {
  router_->Attach(kPrimaryInterfaceId, this);
}

Connector::~Connector() {
  if (router_) {
    router_->Detach(kPrimaryInterfaceId, std::nullopt);
  }
}

bool Connector::Accept(Message* message) {
  if (!router_ || error_) {
    return false;
  }
  message->set_interface_id(kPrimaryInterfaceId);
  return router_->Send(std::move(*message));
}

void Connector::PauseIncomingMethodCallProcessing() {
  if (router_) {
    router_->PauseIncomingMethodCallProcessing();
  }
}

void Connector::ResumeIncomingMethodCallProcessing() {
  if (router_) {
    router_->ResumeIncomingMethodCallProcessing();
  }
}

ScopedMessagePipeHandle Connector::PassMessagePipe() {
  if (!router_) {
    return {};
  }
  // Detaching comes first, while the router still points at this object; clearing `router_`
  // afterwards makes later sends fail and turns pause, resume and the destructor's detach into
  // no-ops.
  router_->Detach(kPrimaryInterfaceId, std::nullopt);
  ScopedMessagePipeHandle pipe = router_->PassMessagePipe();
  router_ = nullptr;
  return pipe;
}

bool Connector::OnMessage(Message message) {
  // With no receiver set, a message counts as refused.
  return receiver_ && receiver_->Accept(&message);
}

void Connector::OnDisconnect(const std::optional<DisconnectReason>&) {
  error_ = true;
  if (error_handler_) {
    std::move(error_handler_).Run();
  }
}

}  // namespace mojo
